/*
 * Converts dates to day numbers counted from 1970-01-01 and back, and to and from YYYY-MM-DD text.
 * The two day conversions undo each other by working in 400-year eras of 146097 days, with years
 * that begin in March so that a leap day falls at the year's end. Only parseDate checks its input;
 * the other functions expect a valid month and day.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gen {

struct Date {
    int year = 1970;
    unsigned month = 1;
    unsigned day = 1;
};

// Days since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's civil algorithms).
constexpr std::int64_t daysFromCivil(Date d) {
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and year 399 within it, never a negative remainder.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year from 0 at 1 March: 1 January has month index 10, and (153 * 10 + 2) / 5 =
    // 306.
    const unsigned doy = (153 * (d.month > 2 ? d.month - 3 : d.month + 9) + 2) / 5 + d.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + std::int64_t(doe) - 719468;
}

constexpr Date civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The terms take out leap days before dividing. On an era's last day, 146096, this is (146096
    // - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, outside the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Date{int(std::int64_t(yoe) + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

constexpr bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(int y, unsigned m) {
    constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : lengths[m - 1];
}

// Strict YYYY-MM-DD with a real calendar date.
inline std::optional<Date> parseDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    auto digits = [&](std::size_t pos, std::size_t n) -> int {
        int v = 0;
        for (std::size_t i = pos; i < pos + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // The month is tested before daysInMonth uses it as an index. A non-digit makes its field -1,
    // which fails here too.
    if (y < 1 || m < 1 || m > 12 || d < 1 || unsigned(d) > daysInMonth(y, unsigned(m)))
        return std::nullopt;
    return Date{y, unsigned(m), unsigned(d)};
}

inline std::string formatDate(Date d) {
    const unsigned y = unsigned(d.year);
    return {char('0' + y / 1000 % 10),
            char('0' + y / 100 % 10),
            char('0' + y / 10 % 10),
            char('0' + y % 10),
            '-',
            char('0' + d.month / 10),
            char('0' + d.month % 10),
            '-',
            char('0' + d.day / 10),
            char('0' + d.day % 10)};
}

} // namespace gen
