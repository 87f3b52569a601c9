// The rows counted by time for the strip above the list: which Times are
// valid, the bucket length, the counts of a small fixture, and the fast pass
// against a row-by-row one, also for the rows a highlight rule marks.
#include "events/TimeBuckets.h"
#include "tests/events/StoredLines.h"
#include "tests/support/TextLines.h"

#include "tests/support/RecordingReport.h"

#include <QTest>
#include <map>
#include <numeric>

namespace {

// "start, minutes per bucket, bucket:count@first row ..., untimed"; empty
// buckets left out.
QString describe(const TimeBuckets& b) {
    // A failing comparison shows both of these strings, so one line has to hold the start, bucket
    // length, buckets and untimed count. The marks are not in it, and tests that need them compare
    // them apart.
    QStringList parts;
    // startText(0) is asked for only when there is a bucket 0; with no valid Time the text starts
    // with "none" instead.
    parts << (b.counts.empty() ? QStringLiteral("none") : b.startText(0))
          << QString::number(b.minutes);
    // A bucket is printed if either its count or its first row is set. A bucket whose two values
    // disagree, such as a count of 0 with a first row of 4, therefore shows up instead of being
    // taken for an empty one.
    for (int i = 0; i < b.size(); ++i)
        if (b.counts[std::size_t(i)] > 0 || b.firstRows[std::size_t(i)] >= 0)
            parts << QStringLiteral("%1:%2@%3")
                         .arg(i)
                         .arg(b.counts[std::size_t(i)])
                         .arg(b.firstRows[std::size_t(i)]);
    parts << QStringLiteral("untimed %1").arg(b.untimed);
    return parts.join(' ');
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot named with _data fills the table for the slot of the same name, which then runs once per
// row; cancelledGivesNothing has no table and runs once.
class TimeBucketsTest : public QObject {
    Q_OBJECT
private slots:
    void validTimes_data();
    void validTimes();
    void bucketLength_data();
    void bucketLength();
    void countsOfAFixture_data();
    void countsOfAFixture();
    void fastPassEqualsOneByOne_data();
    void fastPassEqualsOneByOne();
    void markedEqualsFirstMatch_data();
    void markedEqualsFirstMatch();
    void countingOnEqualsCountingAnew_data();
    void countingOnEqualsCountingAnew();
    void cancelledGivesNothing();
};

void TimeBucketsTest::validTimes_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("valid");

    QTest::newRow("a time") << "2026-11-03 14:22:07" << true;
    QTest::newRow("first of all") << "0000-01-01 00:00:00" << true;
    QTest::newRow("last of all") << "9999-12-31 23:59:59" << true;
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << true;
    // 2000 divides by 400 and keeps its leap day, while 1900 in the next row divides by 100 only
    // and has none. A plain test for division by 4 would let both pass.
    QTest::newRow("leap day of a 400th year") << "2000-02-29 00:00:00" << true;
    QTest::newRow("no leap day in a 100th year") << "1900-02-29 00:00:00" << false;
    QTest::newRow("no leap day") << "2026-02-29 00:00:00" << false;
    QTest::newRow("30 days in November") << "2026-11-31 00:00:00" << false;
    QTest::newRow("month 13") << "2026-13-01 00:00:00" << false;
    QTest::newRow("month 0") << "2026-00-01 00:00:00" << false;
    QTest::newRow("day 0") << "2026-11-00 00:00:00" << false;
    QTest::newRow("hour 24") << "2026-11-03 24:00:00" << false;
    QTest::newRow("minute 60") << "2026-11-03 23:60:00" << false;
    QTest::newRow("second 60") << "2026-11-03 23:59:60" << false;
    QTest::newRow("as the filter is created") << "0000-00-00 00:00:00" << false;
    QTest::newRow("T between date and time") << "2026-11-03T14:22:07" << false;
    QTest::newRow("dots in the time") << "2026-11-03 14.22.07" << false;
    QTest::newRow("space for a digit") << "2026-11-03 14:2 :07" << false;
    // These are 19 letters, so the length is right and only a check of the characters can refuse
    // them.
    QTest::newRow("letters") << "abcdefghijklmnopqrs" << false;
    // The year is 2026 in Arabic-Indic digits, again 19 code units in all. QChar::isDigit says yes
    // to such digits, so a check built on it would let them through.
    QTest::newRow("other digits") << "\u0662\u0660\u0662\u0666-11-03 14:22:07" << false;
    QTest::newRow("short") << "2026-11-03 14:22:0" << false;
    QTest::newRow("empty") << "" << false;
}

void TimeBucketsTest::validTimes() {
    QFETCH(QString, time);
    QFETCH(bool, valid);
    // The result is an optional, so that no minute number has to be set aside to mean "not valid".
    const std::optional<std::int64_t> minute = eventMinute(time);
    QCOMPARE(minute.has_value(), valid);
    // Turning the minute back into text proves the value and not just that there is one:
    // "2026-11-03 14:22:07" must give "2026-11-03 14:22", the first 16 characters, with the
    // seconds dropped. An empty optional must not be dereferenced, hence the condition.
    if (valid)
        QCOMPARE(minuteText(*minute), time.left(16));
}

void TimeBucketsTest::bucketLength_data() {
    // The span needs 64 bits: the last row is 10000 * 366 * 1440 = 5270400000 minutes, more than a
    // 32-bit int holds. The values given must have exactly the column's type, which is why the
    // rows cast with qint64(1) and int(Day).
    QTest::addColumn<qint64>("span"); // minutes
    QTest::addColumn<int>("minutes");
    constexpr qint64 Day = 24 * 60;
    QTest::newRow("one minute") << qint64(1) << 1;
    // The rows stand in pairs on both sides of each limit: 360 minutes give 1 and 361 give 10,
    // 1439 give 10 and 1440 give 60, 527040 give 60 and 527041 give 1440. Moving a limit by one
    // minute breaks a row here.
    QTest::newRow("six hours") << qint64(6 * 60) << 1;
    QTest::newRow("six hours and a minute") << qint64(6 * 60 + 1) << 10;
    QTest::newRow("a day less a minute") << Day - 1 << 10;
    QTest::newRow("a day") << Day << 60;
    QTest::newRow("a month") << 30 * Day << 60;
    QTest::newRow("a leap year") << 366 * Day << 60;
    QTest::newRow("more than a year") << 366 * Day + 1 << int(Day);
    QTest::newRow("ten thousand years") << 10000 * 366 * Day << int(Day);
}

void TimeBucketsTest::bucketLength() {
    QFETCH(qint64, span);
    QFETCH(int, minutes);
    QCOMPARE(bucketMinutes(span), minutes);
}

void TimeBucketsTest::countsOfAFixture_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("shown"); // the lines shown; empty: all
    QTest::addColumn<QString>("buckets");

    const QStringList hours = {
        "2026-11-03 10:00:59|Login|a", // 0
        "2026-11-03 10:00:00|Login|b", // 1
        "2026-11-03 10:02:00|Table|c", // 2
        "2026-11-03 10:01:30",         // 3, nothing after the Time
        "2026-11-03 10:0",             // 4, too short
        "",                            // 5
        "2026-11-03 10:01:61|Login|d", // 6, no such second
        "2026-11-03 12:59:59|Login|e", // 7
        "2026-11-03 10:01:00|Login|f", // 8, earlier than the line before
    };
    QTest::newRow("three hours: by the minute")
        << hours << QList<int>{} << "2026-11-03 10:00:00 1 0:2@0 1:2@3 2:1@2 179:1@7 untimed 3";
    QTest::newRow("rows shown only, numbered as rows")
        << hours << QList<int>{1, 4, 7, 8} << "2026-11-03 10:00:00 1 0:1@0 1:1@3 179:1@2 untimed 1";
    // The start is rounded down from 23:59 to 23:00, so midnight opens bucket 1 and 05:00 two days
    // later opens bucket 30. Without the rounding, 23:59:59 and 00:00:00 would share a bucket.
    QTest::newRow("two days: by the hour, buckets at whole hours")
        << QStringList{"2026-11-01 23:59:59|A|", "2026-11-02 00:00:00|A|", "2026-11-02 00:59:00|A|",
                       "2026-11-03 05:30:00|A|", "2026-11-03 05:00:00|A|"}
        << QList<int>{} << "2026-11-01 23:00:00 60 0:1@0 1:2@1 30:2@3 untimed 0";
    // 09:59 rounds down to 09:50, and 21:09 lies 679 minutes later, which whole division by 10
    // puts into bucket 67.
    QTest::newRow("half a day: by ten minutes")
        << QStringList{"2026-11-03 09:59:59|A|", "2026-11-03 10:00:00|A|", "2026-11-03 21:09:00|A|"}
        << QList<int>{} << "2026-11-03 09:50:00 10 0:1@0 1:1@1 67:1@2 untimed 0";
    QTest::newRow("one line: one bucket") << QStringList{"2026-11-03 14:22:07|A|"} << QList<int>{}
                                          << "2026-11-03 14:22:00 1 0:1@0 untimed 0";
    // The second line has the full length and the right separators but no such date, so both lines
    // are untimed. With no valid Time there are no buckets, and the length stays at 1.
    QTest::newRow("no valid time at all")
        << QStringList{"x", "9999-99-99 99:99:99|A|"} << QList<int>{} << "none 1 untimed 2";
    QTest::newRow("no rows") << QStringList{} << QList<int>{} << "none 1 untimed 0";
}

void TimeBucketsTest::countsOfAFixture() {
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, shown);
    QFETCH(QString, buckets);

    // Counts the storages that could hold the lines, because the loop skips the others without a
    // word.
    int storages = 0;
    for (Storage storage : {Storage::Latin1, Storage::Utf16, Storage::Ansi, Storage::Utf8}) {
        const std::optional<LineList> list = stored(lines, storage);
        if (!list)
            continue; // this storage cannot hold the lines
        ++storages;
        for (const WorkSplit& split : Splits) {
            const std::optional<TimeBuckets> counted =
                countByTime(*list, rowsOf(shown, list->count()), Running, split);
            // QVERIFY leaves the function when it fails, so the dereferences below are reached
            // only with a result.
            QVERIFY(counted);
            QVERIFY2(describe(*counted) == buckets,
                     qPrintable(describe(*counted) + " in " + nameOf(storage) + " with " +
                                QString::number(split.linesPerTask) + " rows per task"));
        }
    }
    // Without this the test would also pass if every storage had been skipped and nothing
    // compared.
    QVERIFY(storages >= 2);
}

void TimeBucketsTest::fastPassEqualsOneByOne_data() {
    QTest::addColumn<bool>("sorted");
    // Lines in time order keep their minutes as they are cut; lines that jump
    // about in time are counted from their text.
    QTest::newRow("lines that jump about in time") << false;
    QTest::newRow("lines in time order") << true;
}

void TimeBucketsTest::fastPassEqualsOneByOne() {
    QFETCH(bool, sorted);
    // Built once and kept for both data rows; the test works on a copy, so sorting in one row
    // cannot change the lines of the other.
    static const LineList mixed = mixedLines();
    LineList lines = mixed;
    if (sorted) {
        // Three of each line: a few lines per minute, as a busy day has many.
        QStringList text;
        for (const QString& line : stringsOf(mixed))
            text << line << line << line;
        // Sorting as text is sorting by time here, since a Time runs from year to second in fixed
        // widths.
        text.sort();
        lines = linesOf(text.join('\n'));
    }
    // Sorted, every chunk keeps its minutes; unsorted, the big chunks drop
    // theirs (a small one, such as the few lines a day holds in 16 bits,
    // may keep them whatever their order).
    std::size_t withMinutes = 0;
    for (const LineList::Segment& s : lines.segments())
        withMinutes += s.chunk->minutes() != nullptr;
    // These checks prove that each data row takes the path it is meant for. If sorted chunks lost
    // their minutes, the counts could still agree while the kept minutes went untested.
    if (sorted)
        QCOMPARE(withMinutes, lines.segments().size());
    else
        QVERIFY(withMinutes < lines.segments().size());
    std::vector<LineIndex> shown;
    for (int i = 0; i < lines.count(); ++i)
        if (i % 3 != 1)
            shown.push_back(LineIndex{i});
    for (const RowMap& rows : {RowMap::allLines(lines.count()), RowMap::ofLines(shown)}) {
        // The definition, one row at a time.
        std::map<std::int64_t, std::pair<int, int>> perMinute; // count, first row
        int untimed = 0;
        for (int row = 0; row < rows.count(); ++row) {
            // The Time is the first 19 characters, and the rest of the line is cut off before it
            // is read.
            const std::optional<std::int64_t> minute =
                eventMinute(lines.line(rows.line(row).value).toString().left(19));
            if (!minute) {
                ++untimed;
                continue;
            }
            // try_emplace stores (0, row) only for a minute not seen before and otherwise returns
            // the entry that is there. As rows go upwards, the first row stays the lowest: a
            // minute met at rows 4 and 9 ends as count 2, first row 4.
            auto& [count, first] = perMinute.try_emplace(*minute, 0, row).first->second;
            ++count;
        }
        // The lines must hold some invalid Times, or comparing the untimed counts below would show
        // nothing.
        QVERIFY(untimed > 0);
        QVERIFY(perMinute.size() > 1000); // mixedLines spans four days
        for (const WorkSplit& split : Splits) {
            const TimeBuckets b = *countByTime(lines, rows, Running, split);
            QCOMPARE(b.minutes, 60);
            QCOMPARE(b.untimed, untimed);
            std::vector<int> counts(b.counts.size(), 0);
            std::vector<int> firstRows(b.counts.size(), -1);
            for (const auto& [minute, entry] : perMinute) {
                // Folds minutes into hour buckets, counted from the start the fast pass gave. A
                // minute an hour or more before that start gives a negative quotient, which
                // becomes a huge index and fails the next check instead of writing outside the
                // vector.
                const std::size_t at = std::size_t((minute - b.firstMinute) / 60);
                QVERIFY(at < counts.size());
                counts[at] += entry.first;
                // The map runs in time order, not row order, so the lowest row has to be searched
                // for: with 10:05 first at row 9 and 10:40 first at row 4, the hour starts at row
                // 4.
                if (firstRows[at] < 0 || entry.second < firstRows[at])
                    firstRows[at] = entry.second;
            }
            QCOMPARE(b.counts, counts);
            QCOMPARE(b.firstRows, firstRows);
            // The map's first key is the earliest minute, and dividing and multiplying by 60
            // rounds it down to the whole hour, as 125 becomes 120.
            QCOMPARE(b.firstMinute, perMinute.begin()->first / 60 * 60);
        }
    }
}

void TimeBucketsTest::markedEqualsFirstMatch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("typeOnly");
    // Says what the fixture must give, so that a text which matches nowhere by mistake cannot pass
    // with zeros on both sides.
    QTest::addColumn<bool>("marks"); // whether any row is marked

    QTest::newRow("Type, folded") << "login" << false << true << true;
    QTest::newRow("Type, match case") << "Table" << true << true << true;
    QTest::newRow("Type, a text descriptions hold too") << "table" << false << true << true;
    QTest::newRow("Type, a text the Time holds before it") << " " << false << true << true;
    // The same text is tried on the whole line further down, where it does match; a Type ends
    // before its bar.
    QTest::newRow("Type, not what follows the bar") << "login|" << false << true << false;
    QTest::newRow("Type of wide lines, non-ASCII")
        << "\u041E\u0448\u0438\u0431\u043A\u0430" << false << true << true;
    QTest::newRow("line, folded") << "win" << false << false << true;
    QTest::newRow("line, match case") << "WIN" << true << false << true;
    QTest::newRow("line, across the bar") << "login|" << false << false << true;
    QTest::newRow("line, in the Time") << "2026-11-02 1" << false << false << true;
    QTest::newRow("line, non-ASCII in 8-bit and wide lines") << "\u00E9" << false << false << true;
    QTest::newRow("line, only wide lines hold it") << "\u0416" << true << false << true;
    // In the code page's bytes the euro sign is the byte that stands for
    // every non-ASCII unit of a wide line.
    QTest::newRow("line, the byte of a placeholder") << "\u20AC" << false << false << true;
    QTest::newRow("an empty text marks nothing") << "" << false << false << false;
}

// The marked counts of each bucket are the rows whose line firstMatch gives
// the rule for, as the list paints them.
void TimeBucketsTest::markedEqualsFirstMatch() {
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, typeOnly);
    QFETCH(bool, marks);
    const HighlightRule rule{text, matchCase,
                             typeOnly ? HighlightRule::Field::Type : HighlightRule::Field::Line,
                             HighlightRule::Paint::Background, 0xF4A259};
    const HighlightRules rules({rule});

    // A few wide lines whose Type is not ASCII, and a day that keeps its
    // minutes beside the big chunks that count from their text.
    static const LineList lines = [] {
        LineList all = mixedLines();
        all.append(linesOf(u"2026-11-02 10:00:00|\u041E\u0448\u0438\u0431\u043A\u0430|disk\n"
                           u"2026-11-02 10:00:01|Info|\u043E\u0448\u0438\u0431\u043A\u0430 "
                           u"\u041E\u0448\u0438\u0431\u043A\u0430\n"
                           u"2026-11-02 10:00:02|\u041E\u0448\u0438\u0431\u043A\u0430|\u20AC\n"
                           u"2026-11-02 11:00:00|Login|\u0416 win \u20AC\n"));
        return all;
    }();
    // Every third line is left out again, so marks are also checked where row and line numbers
    // differ.
    std::vector<LineIndex> shown;
    for (int i = 0; i < lines.count(); ++i)
        if (i % 3 != 1)
            shown.push_back(LineIndex{i});
    int total = 0;
    for (const RowMap& rows : {RowMap::allLines(lines.count()), RowMap::ofLines(shown)}) {
        for (const WorkSplit& split : Splits) {
            const TimeBuckets b = *countByTime(lines, rows, Running, split, rule);
            QCOMPARE(b.markedBy, rule);
            // The definition, one row at a time.
            std::vector<int> marked(b.counts.size(), 0);
            for (int row = 0; row < rows.count(); ++row) {
                const LineText line = lines.line(rows.line(row).value);
                const std::optional<std::int64_t> minute = eventMinute(line.toString().left(19));
                // The list holds a single rule, so a match is index 0. A matching row without a
                // valid Time has no bucket and is left out; testing the minute first also keeps
                // the dereference below valid.
                if (minute && rules.firstMatch(line) == 0)
                    ++marked[std::size_t((*minute - b.firstMinute) / b.minutes)];
            }
            // Comparing whole vectors also demands one mark count for each bucket, with zeros
            // where nothing matched.
            QCOMPARE(b.marked, marked);
            total += std::accumulate(marked.begin(), marked.end(), 0);
        }
    }
    QCOMPARE(total > 0, marks);

    // No rule, no marks.
    const TimeBuckets plain = *countByTime(lines, RowMap::allLines(lines.count()), Running);
    // Without a rule the marks are an empty vector, not one zero per bucket, so code that reads
    // them has to check before it indexes.
    QVERIFY(!plain.markedBy);
    QVERIFY(plain.marked.empty());
}

void TimeBucketsTest::countingOnEqualsCountingAnew_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("everyOther"); // rows of every other line, else of all
    const QStringList minutes = {"2026-11-03 10:00:59|Login|a",
                                 "2026-11-03 10:00:00|Error|b",
                                 "x",
                                 "2026-11-03 10:02:00|Table|error",
                                 "2026-11-03 10:02:10|Table|c",
                                 "2026-11-03 11:30:00|Error|d"};
    QTest::newRow("later minutes") << minutes << false;
    QTest::newRow("later minutes, rows of every other line") << minutes << true;
    // Counting on from the first row, 10:00 needs 30 buckets in front of 10:30 and 09:10 another
    // 50. Row 0 thus moves from bucket 0 to bucket 80, and its count, mark and first row must move
    // along.
    QTest::newRow("an earlier time puts buckets before")
        << QStringList{"2026-11-03 10:30:00|Error|a", "2026-11-03 10:00:00|Login|b",
                       "2026-11-03 09:10:00|Error|c", "2026-11-03 12:00:00|Error|d"}
        << false;
    // 10:00 to 15:59 covers 360 minutes, 16:00 adds the 361st, and the last line lies two days
    // after the first. By the limits in bucketLength_data that means lengths of 1, 10 and 60, so
    // buckets already counted must be merged into longer ones.
    QTest::newRow("the span outgrows minute buckets")
        << QStringList{"2026-11-03 10:00:00|Error|a", "2026-11-03 15:59:00|Login|b",
                       "2026-11-03 16:00:00|Error|c", "2026-11-05 10:00:00|Error|d"}
        << false;
    // Every other line gives the empty line and the timed one. Counting on after the first row
    // starts from a result that has an untimed row but no buckets.
    QTest::newRow("untimed first") << QStringList{"", "x", "2026-11-03 10:00:00|Error|a"} << true;
}

// Counting the rows added after the first ones onto their buckets gives what
// counting all of them anew gives, wherever the rows before end.
void TimeBucketsTest::countingOnEqualsCountingAnew() {
    QFETCH(QStringList, lines);
    QFETCH(bool, everyOther);
    const LineList list = linesOf(lines.join('\n') + '\n');
    std::vector<LineIndex> shown;
    for (int i = 0; i < list.count(); i += everyOther ? 2 : 1)
        shown.push_back(LineIndex{i});
    // The first n rows as a map of their own; n may be 0, which gives no rows.
    const auto rowsUpTo = [&](std::size_t n) {
        return RowMap::ofLines(std::vector<LineIndex>(shown.begin(), shown.begin() + n));
    };
    const HighlightRule rule{"error", false, HighlightRule::Field::Line,
                             HighlightRule::Paint::Background, 0xF4A259};
    const TimeBuckets anew = *countByTime(list, rowsUpTo(shown.size()), Running, {}, rule);
    // Each possible cut is tried, with both ends included: 0 counts on from nothing, and
    // shown.size() adds no row at all.
    for (std::size_t first = 0; first <= shown.size(); ++first) {
        // The earlier result is counted with the same rule as the later one, so its marks can be
        // carried over.
        const TimeBuckets before = *countByTime(list, rowsUpTo(first), Running, {}, rule);
        const TimeBuckets on =
            *countByTime(list, rowsUpTo(shown.size()), Running, {}, rule, &before);
        QVERIFY2(describe(on) == describe(anew),
                 qPrintable(QString::number(first) + ": " + describe(on)));
        // describe leaves the marks out, so they are compared here.
        QCOMPARE(on.marked, anew.marked);
        // rowsCounted covers untimed rows too: it is the number of rows passed over, not the sum
        // of the buckets.
        QCOMPARE(on.rowsCounted, int(shown.size()));
    }
}

void TimeBucketsTest::cancelledGivesNothing() {
    const LineList lines = linesOf(u"2026-11-03 14:22:07|A|\n");
    RecordingReport cancelled;
    // Set before the call, so the pass finds itself cancelled from the start. It must return an
    // empty optional and not a partial count.
    cancelled.cancel = true;
    QVERIFY(!countByTime(lines, RowMap::allLines(1), cancelled));
    // The same lines do count with a report that is not cancelled, which shows that the empty
    // result above came from cancelling.
    QVERIFY(countByTime(lines, RowMap::allLines(1), Running));
}

// Supplies main with an application object and runs the slots. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, where no header would bring its
// meta-object code into the build.
QTEST_MAIN(TimeBucketsTest)
#include "TimeBucketsTest.moc"
