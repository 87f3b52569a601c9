// The list that holds nothing per row: what it asks for, and how the keys,
// the mouse and the scroll bar move through ten million rows.
#include "ui/EventListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <set>

namespace {

constexpr int TenMillion = 10'000'000;

struct Fixture {
    EventListView view;
    std::set<int> asked;

    explicit Fixture(int rows) {
        view.setColumns({"Time", "Type", "Description"}, {150, 100});
        view.setDataHandler([this](ListItem& item) {
            asked.insert(item.Index);
            item.Caption = QString::number(item.Index);
            item.SubItems = {"Type", "Description"};
        });
        view.resize(600, 400);
        view.setRowCount(rows);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
    }

    // The rows whose top and bottom lie inside the viewport.
    std::pair<int, int> wholeRows() const {
        const int top = view.topRow();
        return {top, top + view.viewport()->height() / view.rowHeight() - 1};
    }
};

} // namespace

class EventListViewTest : public QObject {
    Q_OBJECT
private slots:
    void paintAsksOnlyForRowsInSight();
    void keysMoveTheSelection_data();
    void keysMoveTheSelection();
    void clickSelectsTheRowUnderTheMouse();
    void scrollBarMovesByRows();
    void fewerRowsDropASelectionBeyondThem();
};

void EventListViewTest::paintAsksOnlyForRowsInSight() {
    Fixture f(TenMillion);
    f.asked.clear();
    f.view.viewport()->grab();
    QVERIFY(!f.asked.empty());
    QCOMPARE(*f.asked.begin(), 0);
    QVERIFY(*f.asked.rbegin() <= f.view.pageRowCount());

    f.view.selectRow(TenMillion - 1);
    f.view.makeVisible(TenMillion - 1);
    f.asked.clear();
    f.view.viewport()->grab();
    QCOMPARE(*f.asked.rbegin(), TenMillion - 1);
    QVERIFY(*f.asked.begin() >= TenMillion - f.view.pageRowCount() - 1);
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
    const int page = f.view.pageRowCount();
    QTest::keyClick(&f.view, Qt::Key(key));

    const int want = expected == "first"    ? 0
                     : expected == "last"   ? rows - 1
                     : expected == "page-1" ? page - 1
                                            : expected.toInt();
    QCOMPARE(f.view.selectedRow(), want);
    if (want >= 0) {
        const auto [top, bottom] = f.wholeRows();
        QVERIFY2(want >= top && want <= bottom, "the selected row is shown whole");
    }
}

void EventListViewTest::clickSelectsTheRowUnderTheMouse() {
    Fixture f(TenMillion);
    f.view.verticalScrollBar()->setValue(1000);
    QSignalSpy changed(&f.view, &EventListView::selectionChanged);
    const int y = 2 * f.view.rowHeight() + f.view.rowHeight() / 2;
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(200, y));
    QCOMPARE(f.view.selectedRow(), 1002);
    QCOMPARE(changed.count(), 1);

    // Pressing the same row again is no change; the keys go on from it.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(200, y));
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(&f.view, Qt::Key_Down);
    QCOMPARE(f.view.selectedRow(), 1003);
    QCOMPARE(changed.count(), 2);
}

void EventListViewTest::scrollBarMovesByRows() {
    Fixture f(TenMillion);
    QScrollBar* bar = f.view.verticalScrollBar();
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
    QCOMPARE(f.view.selectedRow(), -1);
    f.view.selectRow(3);
    f.view.setRowCount(4);
    QCOMPARE(f.view.selectedRow(), 3);
    QCOMPARE(f.view.verticalScrollBar()->maximum(), 0);
}

QTEST_MAIN(EventListViewTest)
#include "EventListViewTest.moc"
