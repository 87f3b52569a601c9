#include "events/TimeBuckets.h"

#include "events/EventLine.h"
#include "events/RowRuns.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t MinutesPerDay = 24 * 60;

// Days since 1970-01-01 of a date on the proleptic Gregorian calendar, and
// back; March starts the year, so a leap day ends it.
std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = int(year - era * 400);
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilMinute civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = int(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    CivilMinute civil;
    civil.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    civil.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    civil.year = int(yearOfEra + era * 400) + (civil.month <= 2);
    return civil;
}

int daysInMonth(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : Days[month - 1];
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && a < 0);
}

template <class Char> bool isDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// A byte chunk's table maps ASCII to itself and no other byte to an ASCII
// unit, so its bytes are read against ASCII as they stand.
template <class Char> bool validSeconds(const Char* t) {
    return t[16] == Char(':') && isDigit(t[17]) && t[17] <= Char('5') && isDigit(t[18]);
}

// The minute of the 19 units at t, as eventMinute.
template <class Char> std::optional<std::int64_t> parseMinute(const Char* t) {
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

// Rows in a row that share a minute.
struct MinuteRun {
    std::int64_t minute = 0;
    int count = 0;
    int firstRow = 0;
};

struct RunCount {
    std::vector<MinuteRun> minutes;
    int untimed = 0;
};

template <class Char>
void countRun(const Char* text, const std::uint32_t* offsets, const RowMap& rows, const RowRun& run,
              RunCount& out) {
    const Char* previous = nullptr; // the last line with a valid time
    for (int row = run.firstRow; row < run.endRow; ++row) {
        const int line = rows.line(row).value - run.lineBase;
        const Char* t = text + offsets[line];
        if (offsets[line + 1] - offsets[line] < std::uint32_t(TimeLength)) {
            ++out.untimed;
            continue;
        }
        // The lines of one minute share their first sixteen units, so most
        // lines need only their seconds read.
        if (previous && std::memcmp(t, previous, 16 * sizeof(Char)) == 0 && validSeconds(t)) {
            ++out.minutes.back().count;
            continue;
        }
        const std::optional<std::int64_t> minute = parseMinute(t);
        if (!minute) {
            ++out.untimed;
            continue;
        }
        out.minutes.push_back({*minute, 1, row});
        previous = t;
    }
}

} // namespace

std::optional<std::int64_t> eventMinute(QStringView time) {
    if (time.size() != TimeLength)
        return std::nullopt;
    return parseMinute(reinterpret_cast<const char16_t*>(time.utf16()));
}

CivilMinute civilMinute(std::int64_t minute) {
    const std::int64_t day = floorDiv(minute, MinutesPerDay);
    CivilMinute civil = civilFromDays(day);
    const int inDay = int(minute - day * MinutesPerDay);
    civil.hour = inDay / 60;
    civil.minute = inDay % 60;
    return civil;
}

QString minuteText(std::int64_t minute) {
    const CivilMinute c = civilMinute(minute);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(c.year, 4, 10, QLatin1Char('0'))
        .arg(c.month, 2, 10, QLatin1Char('0'))
        .arg(c.day, 2, 10, QLatin1Char('0'))
        .arg(c.hour, 2, 10, QLatin1Char('0'))
        .arg(c.minute, 2, 10, QLatin1Char('0'));
}

int bucketMinutes(std::int64_t spanMinutes) {
    if (spanMinutes <= 6 * 60)
        return 1;
    if (spanMinutes < MinutesPerDay)
        return 10;
    if (spanMinutes <= 366 * MinutesPerDay)
        return 60;
    return int(MinutesPerDay);
}

QString TimeBuckets::startText(int bucket) const {
    return minuteText(startMinute(bucket)) + QStringLiteral(":00");
}

QString TimeBuckets::endText(int bucket) const {
    return minuteText(startMinute(bucket) + minutes - 1) + QStringLiteral(":59");
}

std::optional<TimeBuckets> countByTime(const LineList& lines, const RowMap& rows,
                                       const std::atomic<bool>& cancelled, WorkSplit split) {
    const std::vector<RowRun> runs = rowRuns(lines, rows, 0, rows.count(), split.linesPerTask);
    std::vector<RunCount> counted(runs.size());
    runShared(runs.size(), split.threadCount(), [&](std::size_t i) {
        if (cancelled)
            return;
        const RowRun& run = runs[i];
        run.chunk->allText().visit([&](auto text) {
            countRun(text.data(), run.chunk->offsets().data(), rows, run, counted[i]);
        });
    });
    if (cancelled)
        return std::nullopt;

    TimeBuckets buckets;
    std::vector<MinuteRun> all;
    for (const RunCount& c : counted) {
        buckets.untimed += c.untimed;
        all.insert(all.end(), c.minutes.begin(), c.minutes.end());
    }
    if (all.empty())
        return buckets;
    const auto [first, last] =
        std::minmax_element(all.begin(), all.end(), [](const MinuteRun& a, const MinuteRun& b) {
            return a.minute < b.minute;
        });
    buckets.minutes = bucketMinutes(last->minute - first->minute + 1);
    const std::int64_t firstBucket = floorDiv(first->minute, buckets.minutes);
    buckets.firstMinute = firstBucket * buckets.minutes;
    const std::size_t n = std::size_t(floorDiv(last->minute, buckets.minutes) - firstBucket + 1);
    buckets.counts.assign(n, 0);
    buckets.firstRows.assign(n, -1);
    // Runs come in row order, so a bucket's first row is the first one seen.
    for (const MinuteRun& run : all) {
        const std::size_t b = std::size_t(floorDiv(run.minute, buckets.minutes) - firstBucket);
        buckets.counts[b] += run.count;
        if (buckets.firstRows[b] < 0)
            buckets.firstRows[b] = run.firstRow;
    }
    return buckets;
}
