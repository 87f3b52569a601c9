// The list that holds nothing per row: what it asks for, and how the keys,
// the mouse and the scroll bar move through ten million rows; the table a
// screen reader sees of it, Tab out of it, and its text while it is empty.
#include "ui/EventListView.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <set>

namespace {

// Large enough that work done per row would show, yet the count of table cells with the header
// row, 30,000,003, still fits an int.
constexpr int TenMillion = 10'000'000;

const QStringList Captions = {"Time", "Type", "Description"};

// A shown list whose rows are made up on demand, with a record of which rows were asked for. The
// handler captures this, so it reads edition and writes asked for as long as the view lives.
struct Fixture {
    EventListView view;
    // Sorted, so begin() is the lowest row asked for and rbegin() the highest.
    std::set<int> asked;
    QString edition = "first"; // what the handler's rows say now

    explicit Fixture(int rows) {
        view.setColumns(Captions, {150, 100});
        view.setDataHandler([this](ListItem& item) {
            asked.insert(item.Index);
            item.Caption = text(item.Index, 0);
            item.SubItems = {text(item.Index, 1), text(item.Index, 2)};
        });
        // The size comes before show(), so that the number of rows in a page is settled when a
        // test reads it. The handler is already in place, since painting asks it for rows.
        view.resize(600, 400);
        view.setRowCount(rows);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
    }

    // Gives the handler's text and the expected one alike: text(7, 1) is "Type 7 first" until
    // edition changes.
    QString text(int row, int column) const {
        return QStringLiteral("%1 %2 %3").arg(Captions[column]).arg(row).arg(edition);
    }

    // The rows whose top and bottom lie inside the viewport.
    std::pair<int, int> wholeRows() const {
        const int top = view.topRow();
        // The division drops a row cut off at the bottom: with a viewport 390 high and rows of 20,
        // 19 rows fit, so from top row 0 the last whole one is 18.
        return {top, top + view.viewport()->height() / view.rowHeight() - 1};
    }
};

QAccessibleTableInterface* tableOf(EventListView& view) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    return list ? list->tableInterface() : nullptr;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// QFETCH reads that row's values. Each run builds its own list, so no selection or scroll position
// carries over.
class EventListViewTest : public QObject {
    Q_OBJECT
private slots:
    void paintAsksOnlyForRowsInSight();
    void rowsTakeTheirOwnColours();
    void keysMoveTheSelection_data();
    void keysMoveTheSelection();
    void clickSelectsTheRowUnderTheMouse();
    void scrollBarMovesByRows();
    void fewerRowsDropASelectionBeyondThem();
    void screenReaderSeesATable();
    void cellsReadTheRowsWhenAsked_data();
    void cellsReadTheRowsWhenAsked();
    void cellsAreNotKeptPerRow();
    void selectionThroughTheTable_data();
    void selectionThroughTheTable();
    void tabLeavesTheList_data();
    void tabLeavesTheList();
    void emptyTextShowsWithoutRows_data();
    void emptyTextShowsWithoutRows();
};

void EventListViewTest::paintAsksOnlyForRowsInSight() {
    Fixture f(TenMillion);
    // Showing the view may have painted it already; clearing here leaves just the rows that the
    // grab below asks for.
    f.asked.clear();
    f.view.viewport()->grab();
    QVERIFY(!f.asked.empty());
    QCOMPARE(*f.asked.begin(), 0);
    // Whole rows run from 0 to pageRowCount() - 1, so index pageRowCount() is the one row allowed
    // beyond them, cut off at the bottom edge.
    QVERIFY(*f.asked.rbegin() <= f.view.pageRowCount());

    f.view.selectRow(TenMillion - 1);
    f.view.makeVisible(TenMillion - 1);
    f.asked.clear();
    f.view.viewport()->grab();
    QCOMPARE(*f.asked.rbegin(), TenMillion - 1);
    // With the last row at the bottom, the whole rows start at TenMillion - pageRowCount(); the
    // further 1 allows for a row cut off at the top.
    QVERIFY(*f.asked.begin() >= TenMillion - f.view.pageRowCount() - 1);
}

// A row's colour fills the row, but under the selection only a stripe at
// its start; rows without one keep the palette's.
void EventListViewTest::rowsTakeTheirOwnColours() {
    Fixture f(10);
    const QColor warm(250, 160, 90);
    // Odd rows get a background and leave the second colour invalid; even rows get neither. Row 3,
    // selected below, is therefore both coloured and selected.
    f.view.setColourHandler([&](int row) {
        return row % 2 == 1 ? RowColours{warm, QColor()} : RowColours();
    });
    f.view.selectRow(3);
    const QImage shot = f.view.viewport()->grab().toImage();
    const int h = f.view.rowHeight();
    // Far right of each row, past every text.
    const auto colourAt = [&](int row, int x) { return QColor(shot.pixel(x, row * h + h / 2)); };
    // Three pixels in from the edge. The rows are sampled at half their height, counted from row 0
    // at the top, so the list must not be scrolled.
    const int right = shot.width() - 3;
    // The palette can hold different colours for a focused and an unfocused list, and whether the
    // window got the focus depends on the platform.
    const QPalette::ColorGroup group = f.view.hasFocus() ? QPalette::Active : QPalette::Inactive;
    QCOMPARE(colourAt(1, right), warm);
    QCOMPARE(colourAt(2, right), f.view.palette().color(group, QPalette::Base));
    QCOMPARE(colourAt(3, right), f.view.palette().color(group, QPalette::Highlight));
    // The same selected row as above, sampled at its second pixel from the left, where the stripe
    // keeps the row's own colour.
    QCOMPARE(colourAt(3, 1), warm);
    QCOMPARE(colourAt(5, right), warm);
}

void EventListViewTest::keysMoveTheSelection_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start"); // selected row before the key, -1 none
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected"); // "first", "last", "page-1", a number

    QTest::newRow("Down from none selects the first") << 100 << -1 << int(Qt::Key_Down) << "0";
    QTest::newRow("Down") << 100 << 5 << int(Qt::Key_Down) << "6";
    QTest::newRow("Up at the first stays") << 100 << 0 << int(Qt::Key_Up) << "0";
    QTest::newRow("Down at the last stays") << 100 << 99 << int(Qt::Key_Down) << "99";
    QTest::newRow("End goes to the last row, not a column")
        << TenMillion << 0 << int(Qt::Key_End) << "last";
    QTest::newRow("Home goes to the first row")
        << TenMillion << 5'000'000 << int(Qt::Key_Home) << "first";
    // From row 0 the key stops at the last whole row in sight instead of moving on by a full page:
    // with a page of 19 rows it selects row 18.
    QTest::newRow("PgDn goes to the page's bottom first")
        << TenMillion << 0 << int(Qt::Key_PageDown) << "page-1";
    QTest::newRow("PgDn on no rows does nothing") << 0 << -1 << int(Qt::Key_PageDown) << "-1";
}

void EventListViewTest::keysMoveTheSelection() {
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(QString, expected);

    Fixture f(rows);
    if (start >= 0) {
        f.view.selectRow(start);
        f.view.makeVisible(start);
    }
    // How many rows make a page depends on the row height, known once the list is shown, so the
    // data names the target "page-1" and it is worked out here.
    const int page = f.view.pageRowCount();
    QTest::keyClick(&f.view, Qt::Key(key));

    const int want = expected == "first"    ? 0
                     : expected == "last"   ? rows - 1
                     : expected == "page-1" ? page - 1
                                            : expected.toInt();
    QCOMPARE(f.view.selectedRow(), want);
    // With no rows there is no selected row to look for, and want is -1.
    if (want >= 0) {
        const auto [top, bottom] = f.wholeRows();
        QVERIFY2(want >= top && want <= bottom, "the selected row is shown whole");
    }
}

void EventListViewTest::clickSelectsTheRowUnderTheMouse() {
    Fixture f(TenMillion);
    // The bar's value is the index of the top row, so row 1000 is now at the top.
    f.view.verticalScrollBar()->setValue(1000);
    QSignalSpy changed(&f.view, &EventListView::selectionChanged);
    // The middle of the third row in sight: two whole rows down and half of another, which makes
    // it row 1000 + 2 = 1002.
    const int y = 2 * f.view.rowHeight() + f.view.rowHeight() / 2;
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(200, y));
    QCOMPARE(f.view.selectedRow(), 1002);
    QCOMPARE(changed.count(), 1);

    // Pressing the same row again is no change; the keys go on from it.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(200, y));
    QCOMPARE(changed.count(), 1);
    // The key starts from the clicked row, which shows that mouse and keyboard share one
    // selection.
    QTest::keyClick(&f.view, Qt::Key_Down);
    QCOMPARE(f.view.selectedRow(), 1003);
    QCOMPARE(changed.count(), 2);
}

void EventListViewTest::scrollBarMovesByRows() {
    Fixture f(TenMillion);
    QScrollBar* bar = f.view.verticalScrollBar();
    // The bar counts rows, not pixels, and its maximum is the top row of the last page: with 19
    // rows to a page, 9,999,981. The last row then lies at the bottom with no blank space under
    // it.
    QCOMPARE(bar->maximum(), TenMillion - f.view.pageRowCount());
    bar->setValue(bar->maximum());
    QCOMPARE(f.wholeRows().second, TenMillion - 1);
    QCOMPARE(f.view.rowAt(0), TenMillion - f.view.pageRowCount());
    // Scrolling leaves the selection where it was.
    QCOMPARE(f.view.selectedRow(), -1);
}

void EventListViewTest::fewerRowsDropASelectionBeyondThem() {
    Fixture f(10);
    f.view.selectRow(9);
    f.view.setRowCount(5);
    // Row 9 is gone once five rows are left, and the selection is dropped rather than moved to the
    // new last row.
    QCOMPARE(f.view.selectedRow(), -1);
    f.view.selectRow(3);
    f.view.setRowCount(4);
    // The boundary case: row 3 is the last of the four rows left, so it stays selected.
    QCOMPARE(f.view.selectedRow(), 3);
    // Four rows fit in the view, so the maximum stops at 0 instead of going below it.
    QCOMPARE(f.view.verticalScrollBar()->maximum(), 0);
}

void EventListViewTest::screenReaderSeesATable() {
    Fixture f(TenMillion);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&f.view);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(list->text(QAccessible::Name), "Events");
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), TenMillion);
    QCOMPARE(table->columnCount(), 3);
    // The header row counts as one more row of three cells, which makes 30,000,003 children.
    QCOMPARE(list->childCount(), (TenMillion + 1) * 3);

    // The header cells come first among the children; each cell names its own.
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(table->columnDescription(column), Captions[column]);
        QAccessibleInterface* header = list->child(column);
        QVERIFY(header);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), Captions[column]);
        QCOMPARE(list->indexOfChild(header), column);
        // Compares pointers: a cell in the last row must name the very header object that child()
        // gave, not an equal one made anew.
        QCOMPARE(table->cellAt(TenMillion - 1, column)->tableCellInterface()->columnHeaderCells(),
                 QList<QAccessibleInterface*>{header});
    }
    // One step past each edge: valid rows end at TenMillion - 1 and valid columns at 2, and
    // anything outside gives null instead of a cell.
    QVERIFY(!table->cellAt(TenMillion, 0));
    QVERIFY(!table->cellAt(0, 3));
    QVERIFY(!table->cellAt(-1, 0));

    // The counts follow the list.
    f.view.setRowCount(5);
    // The table pointer was fetched before the change, so it must read the count from the list and
    // not hold a copy. Five rows and the header make 6 * 3 = 18 children.
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(list->childCount(), 18);
    QVERIFY(!table->cellAt(5, 0));
}

void EventListViewTest::cellsReadTheRowsWhenAsked_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("the first row's Time") << 0 << 0;
    QTest::newRow("a middle row's Type") << 5'000'000 << 1;
    QTest::newRow("the last row's Description") << TenMillion - 1 << 2;
}

void EventListViewTest::cellsReadTheRowsWhenAsked() {
    QFETCH(int, row);
    QFETCH(int, column);
    Fixture f(TenMillion);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&f.view);
    QAccessibleTableInterface* table = tableOf(f.view);
    QVERIFY(table);

    QAccessibleInterface* cell = table->cellAt(row, column);
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), f.text(row, column));
    QCOMPARE(cell->tableCellInterface()->rowIndex(), row);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), column);
    QCOMPARE(cell->parent(), list);
    // After the header row, the cells row by row.
    const int index = (row + 1) * 3 + column;
    // The first row's Time is child 3, right after the three headers; the last row's Description
    // is child 10,000,000 * 3 + 2 = 30,000,002, the last one there is.
    QCOMPARE(list->indexOfChild(cell), index);
    // Looking up by index must lead back to the same object that cellAt() gave, so that a position
    // and a cell can be turned into each other.
    QCOMPARE(list->child(index), cell);

    // The text is the handler's at the moment it is asked for.
    f.edition = "rebuilt";
    QCOMPARE(cell->text(QAccessible::Name), f.text(row, column));
}

void EventListViewTest::cellsAreNotKeptPerRow() {
    Fixture f(TenMillion);
    QAccessibleTableInterface* table = tableOf(f.view);
    QVERIFY(table);
    // The id is kept instead of the pointer, because the pointer dangles once the cell is
    // released, while looking up a released id simply gives null.
    const QAccessible::Id first = QAccessible::uniqueId(table->cellAt(0, 0));

    // A walk over the rows, as a screen reader's review of the whole table.
    constexpr int Walk = 10'000;
    // 1,000 rows a step, so the walk makes 9,999 cells and ends at row 9,999,000, in column 9,999
    // % 3 = 0.
    constexpr int Step = TenMillion / Walk;
    QAccessibleInterface* last = nullptr;
    for (int i = 1; i < Walk; ++i)
        last = table->cellAt(i * Step, i % 3);
    QVERIFY2(!QAccessible::accessibleInterface(first), "the first cell was released");
    // The cell asked for last must still be the same object, so releasing old cells may not take
    // away the one a reader is on.
    QCOMPARE(table->cellAt((Walk - 1) * Step, (Walk - 1) % 3), last);
    QCOMPARE(last->text(QAccessible::Name), f.text((Walk - 1) * Step, (Walk - 1) % 3));

    // A rebuild releases the cells too: their places now hold other rows.
    const QAccessible::Id kept = QAccessible::uniqueId(last);
    // The count is the same as before, and setting it must still release the cells: equal counts
    // do not mean equal rows.
    f.view.setRowCount(TenMillion);
    QVERIFY(!QAccessible::accessibleInterface(kept));
    // The place that last had, asked for again, gives a usable cell after the release.
    QVERIFY(table->cellAt((Walk - 1) * Step, 0)->isValid());
}

void EventListViewTest::selectionThroughTheTable_data() {
    QTest::addColumn<int>("start");    // the list's selected row before, -1 none
    QTest::addColumn<QString>("call"); // on the table: "selectRow", "unselectRow" or none
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("selected"); // the list's selected row after

    QTest::newRow("none selected") << -1 << "" << 0 << false << -1;
    QTest::newRow("the list's selected row") << 42 << "" << 0 << false << 42;
    QTest::newRow("selectRow selects a row far down")
        << -1 << "selectRow" << 9'000'000 << true << 9'000'000;
    QTest::newRow("selectRow moves the selection") << 42 << "selectRow" << 7 << true << 7;
    QTest::newRow("selectRow beyond the rows is refused")
        << 42 << "selectRow" << TenMillion << false << 42;
    QTest::newRow("unselectRow of the selected row") << 42 << "unselectRow" << 42 << true << -1;
    QTest::newRow("unselectRow of another row is refused")
        << 42 << "unselectRow" << 41 << false << 42;
}

void EventListViewTest::selectionThroughTheTable() {
    QFETCH(int, start);
    QFETCH(QString, call);
    QFETCH(int, row);
    QFETCH(bool, accepted);
    QFETCH(int, selected);

    Fixture f(TenMillion);
    // A start of -1 goes through selectRow() too and must leave nothing selected, as the first
    // data row checks.
    f.view.selectRow(start);
    QAccessibleTableInterface* table = tableOf(f.view);
    QVERIFY(table);
    // Made after the starting selection, so that its signal is not counted.
    QSignalSpy changed(&f.view, &EventListView::selectionChanged);
    if (call == "selectRow")
        QCOMPARE(table->selectRow(row), accepted);
    else if (call == "unselectRow")
        QCOMPARE(table->unselectRow(row), accepted);
    QCOMPARE(f.view.selectedRow(), selected);
    // A refused call, or none, must stay silent; an accepted one that moves or clears the
    // selection signals exactly once.
    QCOMPARE(changed.count(), selected == start ? 0 : 1);

    if (selected < 0) {
        QCOMPARE(table->selectedRowCount(), 0);
        QCOMPARE(table->selectedRows(), QList<int>());
        QCOMPARE(table->selectedCellCount(), 0);
        QVERIFY(table->selectedCells().isEmpty());
        // After an unselectRow this is the row just let go, 42; where nothing was selected it is
        // -1, which must not match the list's own "none" value.
        QVERIFY(!table->isRowSelected(start));
        return;
    }
    QCOMPARE(table->selectedRowCount(), 1);
    QCOMPARE(table->selectedRows(), QList<int>{selected});
    QVERIFY(table->isRowSelected(selected));
    QVERIFY(!table->isRowSelected(selected + 1));
    // A selected row counts as all three of its cells, given in column order.
    QCOMPARE(table->selectedCellCount(), 3);
    const QList<QAccessibleInterface*> cells = table->selectedCells();
    QCOMPARE(cells.size(), 3);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(cells[column]->tableCellInterface()->rowIndex(), selected);
        QCOMPARE(cells[column]->tableCellInterface()->columnIndex(), column);
        QCOMPARE(cells[column]->text(QAccessible::Name), f.text(selected, column));
        QVERIFY(cells[column]->state().selected);
    }
    QVERIFY(!table->cellAt(selected + 1, 0)->state().selected);
    // Just the calls made through the table are held to scrolling: selecting row 9,000,000 that
    // way must also bring it into view. Row 42, selected on the view itself, is not checked.
    if (accepted) {
        const auto [top, bottom] = f.wholeRows();
        QVERIFY2(selected >= top && selected <= bottom, "the row selected is shown whole");
    }
}

void EventListViewTest::tabLeavesTheList_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("focused"); // the control after the key

    // Shift+Tab can reach a widget as Key_Tab with Shift or as Key_Backtab, so both forms are
    // tried.
    const QKeyCombination tab(Qt::Key_Tab), shiftTab(Qt::ShiftModifier, Qt::Key_Tab);
    const QKeyCombination backtab(Qt::ShiftModifier, Qt::Key_Backtab);
    QTest::newRow("Tab: the next control") << TenMillion << tab << "after";
    QTest::newRow("Shift+Tab: the control before") << TenMillion << shiftTab << "before";
    QTest::newRow("Backtab: the control before") << TenMillion << backtab << "before";
    QTest::newRow("Tab from no rows") << 0 << tab << "after";
}

void EventListViewTest::tabLeavesTheList() {
    QFETCH(int, rows);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, focused);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Qt's default tab order follows the order in which the widgets are created, so before, view
    // and after must be made in this sequence.
    auto* before = new QLineEdit(&window);
    before->setObjectName("before");
    auto* view = new EventListView(&window);
    view->setColumns(Captions, {150, 100});
    view->setRowCount(rows);
    auto* after = new QPushButton("After", &window);
    after->setObjectName("after");
    for (QWidget* widget :
         {static_cast<QWidget*>(before), static_cast<QWidget*>(view), static_cast<QWidget*>(after)})
        layout->addWidget(widget);
    window.show();
    // Without an active window QApplication::focusWidget() would be null, and the checks below
    // rely on it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    // Row 5,000,000 of the full list, so that a key wrongly taken as a move has room either way.
    // With no rows it asks for row 0, and the selection is read back instead of assumed.
    view->selectRow(rows / 2);
    const int selected = view->selectedRow();
    QVERIFY(view->hasFocus());

    QTest::keyClick(view, key.key(), key.keyboardModifiers());
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QCOMPARE(view->selectedRow(), selected);

    // And the other way, back into the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    focused == "after" ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(view->hasFocus());
}

void EventListViewTest::emptyTextShowsWithoutRows_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    QTest::newRow("no rows: the text") << 0 << "No rows match the filters" << true;
    QTest::newRow("no rows, no text: nothing") << 0 << "" << false;
    QTest::newRow("rows: the rows, not the text") << 3 << "No rows match the filters" << false;
}

void EventListViewTest::emptyTextShowsWithoutRows() {
    QFETCH(int, rows);
    QFETCH(QString, text);
    QFETCH(bool, shown);

    Fixture f(rows);
    // Fixed colours make the text recognisable in the picture whatever the platform's theme.
    // Ordinary text is black, so row texts cannot be taken for the placeholder.
    QPalette palette = f.view.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, Qt::red);
    f.view.setPalette(palette);
    f.view.setEmptyText(text);

    // The placeholder's red, on white at the glyphs' edges; nothing else is red.
    const QImage image = f.view.viewport()->grab().toImage();
    // Starts empty and grows to the box around the red pixels found; it stays empty if there are
    // none.
    QRect red;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red blended into white keeps red at 255 and gives green and blue one equal value,
            // lower the more the glyph covers. So (255, 64, 64) counts, while (255, 200, 200), a
            // faint edge, does not.
            if (c.red() == 255 && c.green() == c.blue() && c.green() < 128)
                red |= QRect(x, y, 1, 1);
        }
    QCOMPARE(!red.isEmpty(), shown);
    if (shown) {
        // The box holds the glyphs' ink, not the font's full line height, so its centre may be a
        // few pixels off the picture's.
        const QPoint off = red.center() - image.rect().center();
        QVERIFY2(std::abs(off.x()) <= 3 && std::abs(off.y()) <= 3, "the text is centred");
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&f.view);
    // A screen reader gets the same text as the list's description, and an empty description while
    // rows are there.
    QCOMPARE(list->text(QAccessible::Description), shown ? text : QString());

    // Rows come, or go.
    f.view.setRowCount(rows == 0 ? 3 : 0);
    // Swaps the two states on the same view: three rows take the text away, and losing the rows
    // brings it back without setEmptyText() being called again.
    QCOMPARE(list->text(QAccessible::Description), rows == 0 ? QString() : text);
}

// Creates the application object that widgets need before the tests run. The moc include comes
// after it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(EventListViewTest)
#include "EventListViewTest.moc"
