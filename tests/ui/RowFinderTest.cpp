/*
 * Runs a RowFinder over a table of four short lines and reads its answers from outside: the
 * goToRow signal, and the notice and count on the bar. An answer may come after the call that
 * asked for it, so the tests wait with the QTRY macros. Each run builds its own Fixture, so no
 * text or row carries over between cases.
 */
#include "ui/RowFinder.h"
#include "platform/WorkPool.h"
#include "tests/support/EventViews.h"
#include "tests/support/TextLines.h"
#include "ui/FindBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

// The finder alone, over a table without a window: which row it sends the
// list to, and what the bar says meanwhile.
class RowFinderTest : public QObject {
    Q_OBJECT
private slots:
    void findGoesToTheRowThatHoldsTheText_data();
    void findGoesToTheRowThatHoldsTheText();
    void countFollowsTheRows();
};

namespace {

struct Fixture {
    HeadlessView view;
    EventTable table{view};
    QWidget window;
    FindBar* bar = new FindBar(&window);
    RowFinder finder{&window, table, bar};

    Fixture() {
        table.HandOver(linesOf(QStringLiteral("a|Login|Ann\nb|Chat|bob\nc|Login|Bob\nd|Chat|x\n")));
        table.ShowAllEvents();
        window.show();
    }
};

} // namespace

void RowFinderTest::findGoesToTheRowThatHoldsTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("row"); // -1: none is gone to
    QTest::addColumn<QString>("notice");

    QTest::newRow("next") << "bob" << false << 1 << false << 2 << "";
    // From row 1 a forward search meets "Bob" in row 2, which fails on case, and ends at row 1
    // itself, so the expected row equals the starting row and the wrap is reported.
    QTest::newRow("match case skips the other case")
        << "bob" << true << 1 << false << 1 << FindBar::Wrapped;
    QTest::newRow("previous") << "login" << false << 2 << true << 0 << "";
    QTest::newRow("previous past the start")
        << "chat" << false << 0 << true << 3 << FindBar::WrappedBack;
    QTest::newRow("nothing holds it") << "zed" << false << 0 << false << -1 << FindBar::NotFound;
}

void RowFinderTest::findGoesToTheRowThatHoldsTheText() {
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(int, from);
    QFETCH(bool, backwards);
    QFETCH(int, row);
    QFETCH(QString, notice);

    Fixture f;
    f.bar->FindEdit->setText(text);
    f.bar->MatchCaseCB->setChecked(matchCase);
    QSignalSpy goTo(&f.finder, &RowFinder::goToRow);
    f.finder.findNext(from, backwards);
    // An empty notice may match before the search is over, so the found cases wait again for the
    // signal. NotFound shows that the search has ended, so no signal can be checked for at once.
    QTRY_COMPARE(f.bar->NoticeLabel->text(), notice);
    if (row < 0) {
        QCOMPARE(goTo.size(), 0);
    } else {
        QTRY_COMPARE(goTo.size(), 1);
        QCOMPARE(goTo.first().first().toInt(), row);
    }
}

// The count is of the rows shown now, and a find under way when they change
// goes nowhere.
void RowFinderTest::countFollowsTheRows() {
    Fixture f;
    f.bar->FindEdit->setText(QStringLiteral("login"));
    f.finder.restart();
    QTRY_COMPARE(f.bar->CountLabel->text(), QStringLiteral("2 rows match"));

    QSignalSpy goTo(&f.finder, &RowFinder::goToRow);
    f.finder.findNext(0, false);
    f.table.rebuild(RowMap::ofLines({LineIndex{0}, LineIndex{1}}), true);
    f.finder.restart();
    QTRY_COMPARE(f.bar->CountLabel->text(), QStringLiteral("1 row matches"));
    // With the pool idle, one pass of the event loop delivers what is still queued, so a late
    // goToRow would show in the count below.
    QTRY_VERIFY(!WorkPool::busy());
    QCoreApplication::processEvents();
    QCOMPARE(goTo.size(), 0);
}

QTEST_MAIN(RowFinderTest)
#include "RowFinderTest.moc"
