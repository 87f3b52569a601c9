/*
 * Turns the rows shown into a histogram over time, and converts between minute numbers and
 * calendar dates. countByTime splits the rows into runs, and each task reduces its run to a
 * RunCount, taken from the chunk's kept minutes where there are some and otherwise parsed from the
 * text. With a rule, a second RunCount per run holds the matching rows. The results are then
 * merged in row order, the bucket length is chosen from the whole span of minutes, and an earlier
 * count is widened in place if its length still fits.
 */
#include "events/TimeBuckets.h"

#include "events/EventLine.h"
#include "events/EventMinute.h"
#include "events/RowRuns.h"
#include "events/RowScan.h"
#include "platform/Logging.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>

using namespace eventtime;

namespace {

// The date of a number of days since 1970-01-01.
CivilMinute civilFromDays(std::int64_t days) {
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of its year. Day 0
    // becomes 719468: era 4, day 135080 of the era, year 369, day 306 of that year, shifted month
    // 10, which comes out as 1 January 1970.
    days += 719468;
    // Rounds down for days before year 0 too, which keeps dayOfEra within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = int(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    CivilMinute civil;
    civil.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    civil.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    civil.year = int(yearOfEra + era * 400) + (civil.month <= 2);
    return civil;
}

// Division rounding down, for a positive b: -1 / 1440 gives -1 where plain division gives 0. Times
// before 1970 need this to land in the right day and bucket.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && a < 0);
}

// Rows in a row that share a minute.
struct MinuteRun {
    std::int64_t minute = 0;
    int count = 0;
    int firstRow = 0;
};

// What one task finds in its run, in row order. A minute can occur more than once when other
// minutes lie between.
struct RunCount {
    std::vector<MinuteRun> minutes;
    int untimed = 0;

    // count rows from row on, all of minute (LineMinutes::Untimed: no valid time).
    void add(std::int64_t minute, int count, int row) {
        // Merges with the last entry alone: rows of minutes 5, 5, 7, 5 make three entries. A
        // merged entry keeps the row it began with.
        if (minute == LineMinutes::Untimed)
            untimed += count;
        else if (!minutes.empty() && minutes.back().minute == minute)
            minutes.back().count += count;
        else
            minutes.push_back({minute, count, row});
    }
};

// Counts the rows of run from the chunk's 8-bit text, where a placeholder is
// no digit, as the unit it stands for is none.
void countRun(const TextChunk& chunk, const RowMap& rows, const RowRun& run, RunCount& out) {
    const std::uint8_t* text = chunk.text();
    const std::uint32_t* offsets = chunk.offsets();
    const std::uint8_t* previous = nullptr; // the last line with a valid time
    for (int row = run.firstRow; row < run.endRow; ++row) {
        const int line = rows.line(row).value - run.lineBase;
        const std::uint8_t* t = text + offsets[line];
        // Must come before the comparison and the parse below, which read the line's leading units
        // without checking its length.
        if (lineSize(text, offsets, line) < std::uint32_t(TimeLength)) {
            ++out.untimed;
            continue;
        }
        // The lines of one minute share their first sixteen units, so most
        // lines need only their seconds read.
        if (previous && std::memcmp(t, previous, 16) == 0 && validSeconds(t)) {
            // The last entry is the minute of previous, as both are set together below; untimed
            // rows in between change neither.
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

// The same count from the minutes the chunk keeps for its lines.
void countRun(const LineMinutes& minutes, const RowMap& rows, const RowRun& run, RunCount& out) {
    const std::vector<LineMinutes::Run>& runs = minutes.runs();
    if (run.firstRow >= run.endRow || runs.empty())
        return;
    // A run ends where the next one starts, and the last one at the end of the chunk.
    const auto endOf = [&](auto it) {
        return it + 1 == runs.end() ? minutes.lineCount() : (it + 1)->firstLine;
    };
    if (rows.isAllLines()) {
        // Rows are lines: whole runs at a time.
        const int end = run.endRow - run.lineBase;
        for (int line = run.firstRow - run.lineBase, next = 0; line < end; line = next) {
            const auto it = minutes.runOf(line);
            next = std::min(endOf(it), end);
            out.add(it->minute, next - line, line + run.lineBase);
        }
        return;
    }
    // One lookup, then a walk forward. This relies on the lines of successive rows ascending,
    // since the iterator doesn't move back.
    auto it = minutes.runOf(rows.line(run.firstRow).value - run.lineBase);
    for (int row = run.firstRow; row < run.endRow; ++row) {
        const int line = rows.line(row).value - run.lineBase;
        while (endOf(it) <= line)
            ++it;
        out.add(it->minute, 1, row);
    }
}

// The minute of a line of chunk, LineMinutes::Untimed when its Time is not valid.
std::int64_t lineMinute(const TextChunk& chunk, int line) {
    // Kept minutes answer without the text. Otherwise the chunk must be one in memory, as text()
    // and offsets() are read.
    if (const LineMinutes* minutes = chunk.minutes())
        return minutes->runOf(line)->minute;
    const std::uint32_t* offsets = chunk.offsets();
    if (lineSize(chunk.text(), offsets, line) < std::uint32_t(TimeLength))
        return LineMinutes::Untimed;
    return parseMinute(chunk.text() + offsets[line]).value_or(LineMinutes::Untimed);
}

// Counts the rows of run that scan finds, by minute. Few rows match, so
// each is placed on its own.
void markRun(const RowScan& scan, const RowMap& rows, const RowRun& run, RunCount& out) {
    std::optional<RowRunText> text; // read only when the chunk keeps no minutes
    // The text is read at the first match and reused for the rest, so a run without matches costs
    // no read here.
    scan.scan(rows, run, [&](int row) {
        if (!run.chunk->minutes() && !text)
            text = readRun(rows, run);
        // The chunk and the line base must come from the same run, because the text read may start
        // at another line than the original chunk.
        const RowRun& in = text ? text->run : run;
        out.add(lineMinute(*in.chunk, rows.line(row).value - in.lineBase), 1, row);
        return true;
    });
}

} // namespace

std::optional<std::int64_t> eventMinute(QStringView time) {
    // parseMinute gets a bare pointer, so the length is settled here.
    if (time.size() != TimeLength)
        return std::nullopt;
    return parseMinute(reinterpret_cast<const char16_t*>(time.utf16()));
}

CivilMinute civilMinute(std::int64_t minute) {
    // Minute -1 is day -1, and -1 + 1440 leaves 1439 minutes in that day: 1969-12-31 23:59.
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

// The steps keep the number of buckets moderate: a span of 360 gives 1, 361 gives 10, 1440 gives
// 60 and 527041 gives 1440.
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
    // A ten-minute bucket that starts at 10:00 ends at 10:09:59.
    return minuteText(startMinute(bucket) + minutes - 1) + QStringLiteral(":59");
}

std::optional<TimeBuckets> countByTime(const LineList& lines, const RowMap& rows,
                                       const WorkProgress& progress, WorkSplit split,
                                       std::optional<HighlightRule> markedBy,
                                       const TimeBuckets* before) {
    // An earlier count is dropped when the rule differs or it covers more rows than there are now.
    // Whether its rows are still the same ones isn't checked; the caller must see to that.
    if (before && (before->markedBy != markedBy || before->rowsCounted > rows.count()))
        before = nullptr;
    const int firstRow = before ? before->rowsCounted : 0;
    const std::vector<RowRun> runs =
        rowRuns(lines, rows, firstRow, rows.count(), split.linesPerTask);
    std::optional<RowScan> scan;
    if (markedBy)
        scan.emplace(lines, FindText{markedBy->text, markedBy->matchCase},
                     markedBy->field == HighlightRule::Field::Type ? LinePart::Type
                                                                   : LinePart::Whole);
    QElapsedTimer clock;
    clock.start();
    // Each task writes to its own slot, so no lock is needed and the slots stay in row order
    // whichever task finishes first.
    std::vector<RunCount> counted(runs.size());
    std::vector<RunCount> marks(scan ? runs.size() : 0);
    WorkPool::runShared(runs.size(), split.threadCount(), [&](std::size_t i) {
        if (progress.cancelled())
            return;
        const RowRun& run = runs[i];
        if (scan)
            markRun(*scan, rows, run, marks[i]);
        if (const LineMinutes* minutes = run.chunk->minutes()) {
            countRun(*minutes, rows, run, counted[i]);
            return;
        }
        const RowRunText text = readRun(rows, run);
        countRun(*text.run.chunk, rows, text.run, counted[i]);
    });
    // Cancelled tasks leave their slots empty, so a partial result must not be merged.
    if (progress.cancelled())
        return std::nullopt;
    qCInfo(lcFilter) << "counted rows" << firstRow << "to" << rows.count()
                     << (scan ? "by time and a rule's marks in" : "by time in") << clock.elapsed()
                     << "ms";

    TimeBuckets buckets = before ? *before : TimeBuckets();
    // The parameter is moved from here, so the rule is read from buckets below.
    buckets.markedBy = std::move(markedBy);
    buckets.rowsCounted = rows.count();
    std::vector<MinuteRun> all;
    for (const RunCount& c : counted) {
        buckets.untimed += c.untimed;
        all.insert(all.end(), c.minutes.begin(), c.minutes.end());
    }
    // No new row has a valid time: earlier buckets stay as they are, with untimed and rowsCounted
    // brought up to date.
    if (all.empty())
        return buckets;
    const auto [first, last] =
        std::minmax_element(all.begin(), all.end(), [](const MinuteRun& a, const MinuteRun& b) {
            return a.minute < b.minute;
        });
    // An earlier count may hold untimed rows alone; its earliest and latest are then unset and
    // must not enter the minimum and maximum.
    const bool counting = !buckets.counts.empty();
    buckets.earliest = counting ? std::min(buckets.earliest, first->minute) : first->minute;
    buckets.latest = counting ? std::max(buckets.latest, last->minute) : last->minute;
    // Both ends count, so minutes 0 to 359 span 360 and still get one-minute buckets.
    const int minutes = bucketMinutes(buckets.latest - buckets.earliest + 1);
    // The old buckets don't fit the new length, so all rows are counted again. That call gets no
    // earlier buckets and so can't come back here.
    if (counting && minutes != buckets.minutes)
        return countByTime(lines, rows, progress, split, buckets.markedBy);
    buckets.minutes = minutes;
    const std::int64_t firstBucket = floorDiv(buckets.earliest, minutes);
    // With ten-minute buckets, minutes 25 to 47 fall in buckets 2 to 4, so n is 3 and firstMinute
    // becomes 20.
    const std::size_t n = std::size_t(floorDiv(buckets.latest, minutes) - firstBucket + 1);
    // Buckets before those counted so far come first, new ones after them.
    const std::size_t ahead =
        counting ? std::size_t(floorDiv(buckets.firstMinute, minutes) - firstBucket) : 0;
    // Puts the new buckets in front before growing the end, so old values keep their times. If old
    // buckets started at 2 and the first is now 0, two empty ones go ahead.
    const auto widen = [&](std::vector<int>& v, int empty) {
        if (!counting)
            v.clear();
        v.insert(v.begin(), ahead, empty);
        v.resize(n, empty);
    };
    widen(buckets.counts, 0);
    // Empty is -1 because 0 is a valid row.
    widen(buckets.firstRows, -1);
    if (buckets.markedBy)
        widen(buckets.marked, 0);
    // Set after ahead is worked out, which needs the old start.
    buckets.firstMinute = firstBucket * minutes;
    // Runs come in row order, so a bucket's first row is the first one seen.
    for (const MinuteRun& run : all) {
        const std::size_t b = std::size_t(floorDiv(run.minute, minutes) - firstBucket);
        buckets.counts[b] += run.count;
        // A first row from an earlier count stands, as the rows added now all come after it.
        if (buckets.firstRows[b] < 0)
            buckets.firstRows[b] = run.firstRow;
    }
    // A marked row is one counted, so its minute lies in a bucket.
    for (const RunCount& c : marks)
        for (const MinuteRun& run : c.minutes)
            buckets.marked[std::size_t(floorDiv(run.minute, minutes) - firstBucket)] += run.count;
    return buckets;
}
