// The find in the list: which rows hold a text, the next one either way with
// its single wrap, the fast pass against a row-by-row one, and the runs of
// each field the list marks.
#include "events/RowFind.h"
#include "events/TextOperations.h"
#include "tests/events/StoredLines.h"
#include "tests/support/TextLines.h"

#include "tests/support/RecordingReport.h"

#include <QTest>

// Checks the find at three levels: small tables with known rows, the wrap rules of next(), and a
// large mixed list where RowFind must agree with the plain loop in oneByOne. RowFind is built from
// lines, a map from rows to lines, a text and a way to split the work, and the same expectations
// are run for every split, since splitting must not change a result. The last tests cover
// cancelling and the field runs of findInFields. The metatype declarations let FindText and
// FindHit be columns of the data tables.
Q_DECLARE_METATYPE(FindText)
Q_DECLARE_METATYPE(FindHit)

namespace {

FindText folded(const QString& text) {
    return {text, false};
}

FindText exact(const QString& text) {
    return {text, true};
}

// The Time takes 19 characters, so the first bar is at index 19 and the Type starts at index 20.
// The expected runs further down count on this.
QString eventLine(const QString& type, const QString& description) {
    return "2026-11-03 14:22:07|" + type + "|" + description;
}

// Every row that holds the text, found by going from row to row with next().
QList<int> walkForward(const RowFind& find) {
    QList<int> rows;
    // Row -1 means nothing is selected, so row 0 can be the first hit.
    std::optional<FindHit> hit = find.next(-1, false, Running);
    // The walk ends on an empty result, on row -1 for no hit, or on a wrapped hit. Without the
    // last test it would circle through the same rows for ever.
    while (hit && hit->row >= 0 && !hit->wrapped) {
        rows << hit->row;
        hit = find.next(hit->row, false, Running);
    }
    return rows;
}

QList<int> walkBackward(const RowFind& find) {
    QList<int> rows;
    std::optional<FindHit> hit = find.next(-1, true, Running);
    while (hit && hit->row >= 0 && !hit->wrapped) {
        // Hits arrive from the bottom up. Prepending puts them in rising order, so both walks can
        // be compared with the same expected list.
        rows.prepend(hit->row);
        hit = find.next(hit->row, true, Running);
    }
    return rows;
}

// The definition, one row at a time.
QList<int> oneByOne(const LineList& lines, const RowMap& rows, const FindText& what) {
    QList<int> found;
    for (int row = 0; row < rows.count(); ++row) {
        // A row is a position among the rows shown. The map turns it into the line's index, and
        // the result keeps the row number.
        const QString line = lines.line(rows.line(row).value).toString();
        if (what.matchCase ? containsText(line, what.text)
                           : containsText(asciiLower(line), asciiLower(what.text)))
            found << row;
    }
    return found;
}

QString describe(const std::vector<FieldRun>& runs) {
    // Indexed by the value of the run's field, so the names must stay in the order of that enum.
    static const char* const Names[] = {"Time", "Type", "Description"};
    QStringList parts;
    for (const FieldRun& run : runs)
        parts
            << QStringLiteral("%1 %2+%3").arg(Names[int(run.field)]).arg(run.start).arg(run.length);
    return parts.join(", ");
}

} // namespace

class FindTest : public QObject {
    Q_OBJECT
private slots:
    void findsTheRowsThatHoldTheText_data();
    void findsTheRowsThatHoldTheText();
    void nextWrapsOnce_data();
    void nextWrapsOnce();
    void fastPassEqualsOneByOne_data();
    void fastPassEqualsOneByOne();
    void cancelledGivesNothing();
    void fieldRunsToMark_data();
    void fieldRunsToMark();
};

void FindTest::findsTheRowsThatHoldTheText_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("shown"); // the lines shown; empty: all
    QTest::addColumn<FindText>("what");
    QTest::addColumn<QList<int>>("rows");

    // Row 2 has a space inside "lo gged" and must not match "logged"; row 3 holds only the first
    // three letters of it, in its Type.
    const QStringList logins = {eventLine("Login", "Player \"Ann\" logged in"),
                                eventLine("Table", "LOGGED"), eventLine("Table", "lo gged"),
                                eventLine("Logout", "x")};
    QTest::newRow("ASCII case folded")
        << logins << QList<int>{} << folded("LoGGed") << QList<int>{0, 1};
    QTest::newRow("match case") << logins << QList<int>{} << exact("LOGGED") << QList<int>{1};
    // The needle has a small a-umlaut. Row 0 has the capital one, which folding leaves alone, so
    // only row 1 matches.
    QTest::newRow("only A to Z folded")
        << QStringList{eventLine("A", "\u00C4rger"), eventLine("A", "\u00E4rger"),
                       eventLine("A", "AERGER")}
        << QList<int>{} << folded("\u00E4r") << QList<int>{1};
    // Only row 0 has the Type Login; the needle also takes in the end of its Time and both bars.
    QTest::newRow("the whole line: Time, separator and bars")
        << logins << QList<int>{} << folded("07|login|") << QList<int>{0};
    QTest::newRow("the Time alone") << QStringList{"2026-11-03", eventLine("A", "b"), "2026-11-04"}
                                    << QList<int>{} << folded("2026-11-03") << QList<int>{0, 1};
    QTest::newRow("never across two lines")
        << QStringList{"abc", "def", "abcdef"} << QList<int>{} << folded("cd") << QList<int>{2};
    QTest::newRow("at the very start and end")
        << QStringList{"xy", "", "yx", "y", "x"} << QList<int>{} << folded("x")
        << QList<int>{0, 2, 4};
    QTest::newRow("longer than every line")
        << QStringList{"ab", "abc"} << QList<int>{} << folded("abcd") << QList<int>{};
    // In "aaab" the try at index 0 fails on the third character and the hit starts at index 1. A
    // search that skipped the whole partial match would miss it.
    QTest::newRow("overlapping starts")
        << QStringList{"aaab", "aab", "ab"} << QList<int>{} << folded("aab") << QList<int>{0, 1};
    QTest::newRow("only rows shown, numbered as rows")
        << QStringList{"win", "lose", "win", "draw", "win"} << QList<int>{1, 2, 3, 4}
        << folded("WIN") << QList<int>{1, 3};
    QTest::newRow("hit in a hidden line before a shown one")
        << QStringList{"a", "win", "b", "win"} << QList<int>{0, 2, 3} << folded("win")
        << QList<int>{2};
    QTest::newRow("empty text finds nothing")
        << logins << QList<int>{} << folded("") << QList<int>{};
    // Latin-1 cannot hold U+20AC, so that storage is skipped for this case.
    QTest::newRow("outside Latin-1")
        << QStringList{eventLine("A", "\u20AC 5"), eventLine("A", "E 5")} << QList<int>{}
        << folded("\u20AC") << QList<int>{0};
    QTest::newRow("no rows") << QStringList{} << QList<int>{} << folded("x") << QList<int>{};
}

void FindTest::findsTheRowsThatHoldTheText() {
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, shown);
    QFETCH(FindText, what);
    QFETCH(QList<int>, rows);

    int storages = 0;
    for (Storage storage : {Storage::Latin1, Storage::Utf16, Storage::Ansi, Storage::Utf8}) {
        const std::optional<LineList> list = stored(lines, storage);
        if (!list)
            continue; // this storage cannot hold the lines
        ++storages;
        // Hits must be the same however the rows are shared out, including one row per task.
        for (const WorkSplit& split : Splits) {
            const RowFind find(*list, rowsOf(shown, list->count()), what, split);
            const auto where = [&] {
                return QByteArray(nameOf(storage)) + " with " +
                       QByteArray::number(split.linesPerTask) + " rows per task";
            };
            QVERIFY2(walkForward(find) == rows, where());
            QVERIFY2(walkBackward(find) == rows, where());
            QVERIFY2(find.count(Running) == int(rows.size()), where());
        }
    }
    // The UTF-16 and UTF-8 storages take any lines, so at least two must have run. This keeps a
    // case from passing because every storage was skipped.
    QVERIFY(storages >= 2);
}

void FindTest::nextWrapsOnce_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<FindHit>("hit");

    // Rows 1 and 4 of six hold "win".
    const QStringList two = {"a", "win", "b", "c", "win", "d"};
    QTest::newRow("none selected: the first") << two << -1 << false << FindHit{1, false};
    QTest::newRow("after the selected row") << two << 0 << false << FindHit{1, false};
    // The search starts behind the selected row, so repeating it moves on from hit to hit.
    QTest::newRow("never the selected row itself") << two << 1 << false << FindHit{4, false};
    QTest::newRow("past the end: from the top") << two << 4 << false << FindHit{1, true};
    QTest::newRow("last row selected: from the top") << two << 5 << false << FindHit{1, true};
    // With nothing selected, going back starts below the last row, and the hit in row 4 does not
    // count as wrapped.
    QTest::newRow("back, none selected: the last") << two << -1 << true << FindHit{4, false};
    QTest::newRow("back, before the selected row") << two << 4 << true << FindHit{1, false};
    QTest::newRow("back, past the start: from the bottom") << two << 1 << true << FindHit{4, true};
    QTest::newRow("back, first row selected") << two << 0 << true << FindHit{4, true};

    const QStringList one = {"a", "win", "b"};
    // The search goes all the way round and comes back to row 1, so the wrapped flag tells this
    // apart from a new hit.
    QTest::newRow("only the selected row: found again, wrapped")
        << one << 1 << false << FindHit{1, true};
    QTest::newRow("back, only the selected row") << one << 1 << true << FindHit{1, true};
    // Row -1 means no hit anywhere, and wrapped stays false even though every row was looked at.
    QTest::newRow("no row holds it") << QStringList{"a", "b"} << 0 << false << FindHit{-1, false};
    QTest::newRow("back, no row holds it")
        << QStringList{"a", "b"} << 1 << true << FindHit{-1, false};
}

void FindTest::nextWrapsOnce() {
    QFETCH(QStringList, lines);
    QFETCH(int, selected);
    QFETCH(bool, backwards);
    QFETCH(FindHit, hit);

    for (const WorkSplit& split : Splits) {
        const RowFind find(*stored(lines, Storage::Latin1), RowMap::allLines(int(lines.size())),
                           folded("win"), split);
        const std::optional<FindHit> found = find.next(selected, backwards, Running);
        // QVERIFY leaves the function when it fails, so the lines below never read an empty
        // result.
        QVERIFY(found);
        QCOMPARE(found->row, hit.row);
        QCOMPARE(found->wrapped, hit.wrapped);
    }
}

void FindTest::fastPassEqualsOneByOne_data() {
    QTest::addColumn<FindText>("what");
    QTest::addColumn<bool>("filtered");

    QTest::newRow("common word") << folded("win") << false;
    QTest::newRow("common word, filtered rows") << folded("win") << true;
    QTest::newRow("match case") << exact("WIN") << true;
    // Every full time in mixedLines ends in ":07", so this finds lines whose Type starts with
    // "log" in any case, across the bar.
    QTest::newRow("across Time and Type") << folded(":07|log") << false;
    QTest::newRow("a bar inside") << folded("a|b") << true;
    QTest::newRow("outside Latin-1") << folded("\u20AC") << false;
    // mixedLines strips this character from all storages but UTF-16, so the hits lie only in those
    // stretches of the list.
    QTest::newRow("outside every code page") << folded("\U0001F0A1 ") << true;
    QTest::newRow("folds only A to Z") << folded("\u00C4") << false;
    QTest::newRow("spaces") << folded("  ") << true;
}

void FindTest::fastPassEqualsOneByOne() {
    QFETCH(FindText, what);
    QFETCH(bool, filtered);
    // Built once and shared by all rows of the table, as generating thousands of lines each time
    // would be slow.
    static const LineList lines = mixedLines();

    RowMap rows = RowMap::allLines(lines.count());
    if (filtered) {
        // Runs and gaps of every length, across the chunks' borders.
        std::vector<LineIndex> shown;
        // Drops every third block of five lines and also every line with i % 7 == 3. The start
        // keeps 0 to 2, 4, 11 to 16, 18 and 19.
        for (int i = 0; i < lines.count(); ++i)
            if ((i / 5) % 3 != 1 && i % 7 != 3)
                shown.push_back(LineIndex{i});
        rows = RowMap::ofLines(std::move(shown));
    }
    // The rows come out in rising order, which the binary searches below need.
    const QList<int> reference = oneByOne(lines, rows, what);
    // A text in no row or in all of them would show little here.
    QVERIFY(!reference.isEmpty());
    QVERIFY(reference.size() < rows.count());
    // The next row either way, as the definition gives it, from every 101st
    // row, both ends and no selection.
    const auto expected = [&](int selected, bool backwards) {
        if (!backwards) {
            // upper_bound gives the first hit strictly after the selected row, so the row itself
            // is passed over; from -1 it gives the first hit of all.
            const auto after = std::upper_bound(reference.begin(), reference.end(), selected);
            return after != reference.end() ? FindHit{*after, false}
                                            : FindHit{reference.first(), selected >= 0};
        }
        // No selection becomes one past the last row, so that the last row can be a hit too.
        // lower_bound then makes the entry before it the nearest hit strictly above.
        const int before = selected < 0 ? rows.count() : selected;
        const auto at = std::lower_bound(reference.begin(), reference.end(), before);
        return at != reference.begin() ? FindHit{*(at - 1), false}
                                       : FindHit{reference.last(), selected >= 0};
    };
    QList<int> starts{-1, 0, rows.count() - 1};
    for (int row = 50; row < rows.count(); row += 101)
        starts << row;
    for (const WorkSplit& split : Splits) {
        const RowFind find(lines, rows, what, split);
        QCOMPARE(find.count(Running), int(reference.size()));
        for (int selected : starts)
            for (bool backwards : {false, true}) {
                const FindHit hit = *find.next(selected, backwards, Running);
                const FindHit want = expected(selected, backwards);
                // Printed before the comparisons, because a failing QCOMPARE leaves the function
                // without naming the start row, direction or split.
                if (hit != want)
                    qWarning() << "from" << selected << (backwards ? "backwards" : "forwards")
                               << "with" << split.linesPerTask << "rows per task";
                QCOMPARE(hit.row, want.row);
                QCOMPARE(hit.wrapped, want.wrapped);
            }
    }
}

void FindTest::cancelledGivesNothing() {
    const RowFind find(linesOf(u"win\nlose\n"), RowMap::allLines(2), folded("win"));
    RecordingReport cancelled;
    cancelled.cancel = true;
    // Cancelled gives an empty result, which differs from a finished search without a hit,
    // reported as row -1.
    QVERIFY(!find.next(-1, false, cancelled));
    QVERIFY(!find.next(0, true, cancelled));
    QVERIFY(!find.count(cancelled));
    // The same object must still answer in full after cancelled searches, so these may leave
    // nothing behind that spoils a later one.
    QCOMPARE(find.next(-1, false, Running), (FindHit{0, false}));
}

void FindTest::fieldRunsToMark_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<FindText>("what");
    QTest::addColumn<QString>("runs");

    const QString login = eventLine("Login", "Player \"Ann\" logged in");
    // Offsets count from the start of each field: "logged" begins at index 13 of the Description.
    QTest::newRow("in Type and Description")
        << login << folded("LOG") << "Type 0+3, Description 13+3";
    QTest::newRow("match case") << login << exact("Log") << "Type 0+3";
    // One hit becomes two runs: "07" at 17 in the Time and "Lo" at 0 in the Type. The bar between
    // belongs to neither field.
    QTest::newRow("across Time and Type, the bar unmarked")
        << login << folded("07|Lo") << "Time 17+2, Type 0+2";
    // The search goes on after the end of each hit, so "aaaa" gives 0 and 2 but not the
    // overlapping hit at 1.
    QTest::newRow("each hit once, left to right")
        << eventLine("A", "aaaa") << folded("aa") << "Description 0+2, Description 2+2";
    // The character at index 19 separates the Time from the rest whatever it is, so a hit on it
    // alone leaves no run.
    QTest::newRow("the dropped character is in no field")
        << "2026-11-03 14:22:07xLogin" << folded("x") << "";
    // There is no second bar, so "Login in" is all Description, with hits at 3 and 6.
    QTest::newRow("no bar: all Description")
        << "2026-11-03 14:22:07|Login in" << folded("in") << "Description 3+2, Description 6+2";
    // The hit covers indexes 9998 and 9999, but only 0 to 9998 are shown, so the run is cut to one
    // character.
    QTest::newRow("beyond the 9999 shown")
        << eventLine("A", QString(9999, 'a') + "b") << folded("ab") << "Description 9998+1";
    QTest::newRow("empty text") << login << folded("") << "";
}

void FindTest::fieldRunsToMark() {
    QFETCH(QString, line);
    QFETCH(FindText, what);
    QFETCH(QString, runs);
    const LineList list = linesOf(line);
    QCOMPARE(describe(findInFields(list.line(0), what)), runs);
}

QTEST_MAIN(FindTest)
#include "FindTest.moc"
