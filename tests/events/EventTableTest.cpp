/*
 * Checks the table that stands between the loaded lines and the view. HandOver() gives it the
 * lines, rebuild() or ShowAllEvents() then decides which of them have rows, and the view is told
 * in a fixed order that RecordingView writes down. Further tests check that the table's lines do
 * not depend on the list they came from, and that a RowMap can be extended without changing its
 * copies.
 */
#include "events/EventTable.h"
#include "tests/support/EventViews.h"
#include "tests/support/TextLines.h"

#include <QTest>

namespace {

// The view is declared first because members are built in that order and the table is given a
// reference to it. The view's pointer back is set in the constructor body, once both exist.
struct Fixture {
    RecordingView view;
    EventTable table{view};
    Fixture() { view.table = &table; }
};

} // namespace

class EventTableTest : public QObject {
    Q_OBJECT
private slots:
    void rebuildTailRunsInOrder_data();
    void rebuildTailRunsInOrder();
    void showAllEventsGivesEveryLineARow();
    void handOverCopiesLoadedLinesExactly();
    void handOverLeavesTheLoadedListUsable();
    void extendedRowsLeaveEveryCopyAsItWas();
};

// The view hears the new count before a row is selected, and the status bar comes last. Without
// rows the select and visible calls are left out, as there is no row 0.
void EventTableTest::rebuildTailRunsInOrder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("rows, unfiltered")
        << "a\nb\n"
        << false
        << QStringList{"count 2 (rows 2)", "repaint", "select 0", "visible 0", "status filter=0"};
    QTest::newRow("rows, filtered")
        << "a\n"
        << true
        << QStringList{"count 1 (rows 1)", "repaint", "select 0", "visible 0", "status filter=1"};
    QTest::newRow("no rows selects nothing")
        << "" << true << QStringList{"count 0 (rows 0)", "repaint", "status filter=1"};
}

void EventTableTest::rebuildTailRunsInOrder() {
    QFETCH(QString, text);
    QFETCH(bool, filtered);
    QFETCH(QStringList, calls);

    Fixture f;
    f.table.HandOver(linesOf(text));
    // Set to the opposite first, so the check at the end passes only if rebuild() itself sets the
    // flag.
    f.table.FilterActive = !filtered;
    f.table.rebuild(RowMap::allLines(f.table.EventLines.count()), filtered);
    // The record runs from the start of the test, so this also shows that HandOver() alone tells
    // the view nothing.
    QCOMPARE(f.view.calls, calls);
    QCOMPARE(f.table.FilterActive, filtered);
}

void EventTableTest::showAllEventsGivesEveryLineARow() {
    Fixture f;
    // Before any load: an empty view, FilterActive false.
    f.table.FilterActive = true;
    f.table.ShowAllEvents();
    QCOMPARE(f.table.rowCount(), 0);
    QCOMPARE(f.table.FilterActive, false);

    f.table.HandOver(linesOf(QStringLiteral(
        "2026-11-03 14:22:07|Login|in\r\n\r\nshort\r\n2026-11-03 14:22:09|Table|a|b\r\n\r\n")));
    // Leaves a single row and an active filter, so ShowAllEvents() has something to undo.
    f.table.rebuild(RowMap::ofLines({LineIndex{3}}), true);
    // Emptied so that the first call recorded is the one ShowAllEvents() makes.
    f.view.calls.clear();
    f.table.ShowAllEvents();

    QCOMPARE(f.table.rowCount(), 5);
    QCOMPARE(f.view.calls.first(), QStringLiteral("count 5 (rows 5)"));
    const QStringList times{"2026-11-03 14:22:07", "", "short", "2026-11-03 14:22:09", ""};
    const QStringList types{"Login", "", "", "Table", ""};
    const QStringList descriptions{"in", "", "", "a|b", ""};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(f.table.row(i).Time, times[i]);
        QCOMPARE(f.table.row(i).Type, types[i]);
        QCOMPARE(f.table.row(i).Description, descriptions[i]);
        QCOMPARE(f.table.row(i), (EventRow{times[i], types[i], descriptions[i]}));
    }
    QCOMPARE(f.table.EventLines.count(), 5); // a rebuild never changes the lines
}

void EventTableTest::handOverCopiesLoadedLinesExactly() {
    LineList loaded;
    // Three loads appended to one list give it several chunks, with empty lines at their ends,
    // where a copy could lose or join lines.
    loaded.append(linesOf(QStringLiteral("x|1\n\n")));
    loaded.append(linesOf(QString::fromUtf8("\u20ac y\r\n\r\n")));
    loaded.append(linesOf(QStringLiteral("\n")));

    Fixture f;
    f.table.HandOver(loaded);
    const QStringList expected{"x|1", "", QString::fromUtf8("\u20ac y"), "", ""};
    QCOMPARE(stringsOf(f.table.EventLines), expected);
    // The same lines the join with CR LF and the cut of that text would give.
    QCOMPARE(stringsOf(linesOf(stringsOf(loaded).join("\r\n") + "\r\n")), expected);
}

void EventTableTest::handOverLeavesTheLoadedListUsable() {
    LineList loaded = linesOf(QStringLiteral("one\ntwo\n"));
    Fixture f;
    f.table.HandOver(loaded);
    loaded.clear(); // the next load empties the dialog's list first
    loaded.append(linesOf(QStringLiteral("three\n")));
    QCOMPARE(stringsOf(f.table.EventLines), (QStringList{"one", "two"}));
    f.table.ShowAllEvents();
    // The line is shorter than 19 units, so all of it is Time.
    QCOMPARE(f.table.row(1).Time, QStringLiteral("two"));
}

namespace {

QList<int> linesOf(const RowMap& rows) {
    QList<int> lines;
    for (int row = 0; row < rows.count(); ++row)
        lines.append(rows.line(row).value);
    return lines;
}

std::vector<LineIndex> indexes(std::initializer_list<int> values) {
    std::vector<LineIndex> lines;
    for (int value : values)
        lines.push_back({value});
    return lines;
}

} // namespace

// Extensions share the room after the list; one made from a map that another
// extension has since passed must not write over what that one added.
void EventTableTest::extendedRowsLeaveEveryCopyAsItWas() {
    const RowMap filtered = RowMap::ofLines(indexes({1, 4}));
    // Takes the room behind filtered's two lines, which filtered itself must not notice: its count
    // still ends at 4.
    const RowMap grown = filtered.extended(indexes({7, 9}));
    const RowMap further = grown.extended(indexes({12}));
    // Starts from the same end as further, where 12 already stands, so 20 and 21 have to go
    // elsewhere.
    const RowMap otherBranch = grown.extended(indexes({20, 21}));
    // Starts from a map of all lines, whose rows 0, 1 and 2 must still come before the added 5.
    const RowMap fromAll = RowMap::allLines(3).extended(indexes({5}));
    QCOMPARE(linesOf(filtered), QList<int>({1, 4}));
    QCOMPARE(linesOf(grown), QList<int>({1, 4, 7, 9}));
    QCOMPARE(linesOf(further), QList<int>({1, 4, 7, 9, 12}));
    QCOMPARE(linesOf(otherBranch), QList<int>({1, 4, 7, 9, 20, 21}));
    QCOMPARE(linesOf(fromAll), QList<int>({0, 1, 2, 5}));
    // Many small extensions, as a followed log brings them.
    RowMap rows = filtered;
    QList<int> expected = {1, 4};
    // Makes 1665 extensions of one line each, from 5 to 4997, so the room must run out and be
    // renewed many times with no line lost.
    for (int line = 5; line < 5000; line += 3) {
        rows = rows.extended(indexes({line}));
        expected.append(line);
    }
    QCOMPARE(linesOf(rows), expected);
    // Both grown and rows began from filtered, so this shows that the long run did not write over
    // 7 and 9.
    QCOMPARE(linesOf(grown), QList<int>({1, 4, 7, 9}));
}

QTEST_GUILESS_MAIN(EventTableTest)
#include "EventTableTest.moc"
