#pragma once

#include "events/HighlightRules.h"
#include "events/LineList.h"
#include "events/RowMap.h"
#include "events/WorkSplit.h"
#include "platform/WorkProgress.h"

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// A date and a time to the minute, on the Gregorian calendar.
struct CivilMinute {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// Minutes since 1970-01-01 00:00 of an event line's Time when it is a valid
// time: "YYYY-MM-DD HH:MM:SS" in ASCII digits, a date that exists, an hour
// below 24, a minute and a second below 60. Nothing for any other Time.
std::optional<std::int64_t> eventMinute(QStringView time);
CivilMinute civilMinute(std::int64_t minute);
// "YYYY-MM-DD HH:MM", the shape of an event line's Time without its seconds.
QString minuteText(std::int64_t minute);

// The length of a bucket, in minutes, for times that span spanMinutes: a
// minute up to six hours, ten minutes below a day, an hour up to a year and
// a day beyond.
int bucketMinutes(std::int64_t spanMinutes);

// The rows shown, counted per span of time.
struct TimeBuckets {
    std::int64_t firstMinute = 0; // where bucket 0 starts, a multiple of minutes
    int minutes = 1;              // the length of each bucket
    std::vector<int> counts;      // from the bucket of the earliest time to the latest's
    std::vector<int> firstRows;   // the first row of each bucket, -1 where it has none
    int untimed = 0;              // rows with no valid time, in no bucket
    // The rule whose matching rows marked counts, bucket by bucket; without
    // a rule, marked is empty.
    std::optional<HighlightRule> markedBy;
    std::vector<int> marked;
    // What was counted: rows [0, rowsCounted), their earliest and latest
    // valid minute.
    int rowsCounted = 0;
    std::int64_t earliest = 0;
    std::int64_t latest = 0;

    int size() const { return int(counts.size()); }
    std::int64_t startMinute(int bucket) const {
        return firstMinute + std::int64_t(bucket) * minutes;
    }
    // The first and the last second of a bucket, in the shape of a Time.
    QString startText(int bucket) const;
    QString endText(int bucket) const;
};

// Counts rows [0, rows.count()) by the time of their lines and, given a
// rule, those of them that match it, as HighlightRules judges a line. Shares
// its work out over the cores; nothing once progress tells it is cancelled.
// Given the buckets of an earlier count over the same first rows and rule,
// only the rows after those are counted and added, unless they stretch the
// span so far that the buckets must be longer.
std::optional<TimeBuckets> countByTime(const LineList& lines, const RowMap& rows,
                                       const WorkProgress& progress, WorkSplit split = {},
                                       std::optional<HighlightRule> markedBy = std::nullopt,
                                       const TimeBuckets* before = nullptr);
