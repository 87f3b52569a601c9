#pragma once

// Reading the minute of an event line's Time straight from stored code
// units, bytes or UTF-16.

#include "events/EventLine.h"

#include <cstdint>
#include <optional>

namespace eventtime {

constexpr std::int64_t MinutesPerDay = 24 * 60;

// Days since 1970-01-01 of a date on the proleptic Gregorian calendar;
// March starts the year, so a leap day ends it.
inline std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = int(year - era * 400);
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

inline int daysInMonth(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : Days[month - 1];
}

template <class Char> inline bool isDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// A byte chunk's table maps ASCII to itself and no other byte to an ASCII
// unit, so its bytes are read against ASCII as they stand.
template <class Char> inline bool validSeconds(const Char* t) {
    return t[16] == Char(':') && isDigit(t[17]) && t[17] <= Char('5') && isDigit(t[18]);
}

// The minute of the 19 units at t, as eventMinute.
template <class Char> inline std::optional<std::int64_t> parseMinute(const Char* t) {
    if (t[4] != Char('-') || t[7] != Char('-') || t[10] != Char(' ') || t[13] != Char(':') ||
        !validSeconds(t))
        return std::nullopt;
    const auto number = [&](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (!isDigit(t[i]))
                return -1;
            value = value * 10 + int(t[i] - Char('0'));
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return daysFromCivil(year, month, day) * MinutesPerDay + hour * 60 + minute;
}

} // namespace eventtime
