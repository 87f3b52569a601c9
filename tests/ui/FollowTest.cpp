// The main window following its files as they grow: the toggle and its
// setting, lines appended through the filter, the selection at the end or
// kept, a file read again, a new day's file, and the status note.
#include "app/Startup.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"
#include "ui/Filters.h"
#include "ui/FindBar.h"
#include "ui/Main.h"
#include "ui/TimeStrip.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <numeric>

namespace {

// Creates the file if it isn't there. The file object closes on return, so the bytes are on disk
// before the window is asked to look.
bool append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Numbers run on from first, while the seconds wrap at 60: event 70 is stamped 10:00:10, the same
// as event 10. Every line ends in a full line break, so a line still being written has to be made
// by hand.
QByteArray eventLines(int first, int count, const char* type = "Table") {
    QByteArray bytes;
    for (int i = first; i < first + count; ++i)
        bytes += QByteArray("2026-12-14 10:00:") +
                 QByteArray::number(i % 60).rightJustified(2, '0') + "|" + type + "|event " +
                 QByteArray::number(i) + "\r\n";
    return bytes;
}

// The order of the members matters. The form keeps a reference to the loaded events and the filter
// dialog is given the form, so each is built after what it needs and destroyed before it.
struct Window {
    LoadedEvents loaded;
    TMainForm form{loaded};
    TFilterForm filters{&form};
    QTemporaryDir dir;
    QString today = dir.filePath(QStringLiteral("EventLog2026-12-14.txt"));

    Window() { form.FilterForm = &filters; }

    void open(const QByteArray& bytes) {
        QVERIFY(append(today, bytes));
        // The folder is opened, not the file, which is what lets a later day's file be found in
        // it.
        form.openPaths({dir.path()});
        // Loading goes on in the background, so the rows can't be read before it is done.
        waitForWork(form);
    }
    // A look as the watch would start it, after the one the watch may have
    // started, and its result shown.
    void look() {
        QTRY_VERIFY_WITH_TIMEOUT(!form.isLooking(), 20000);
        form.lookAgain();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isLooking(), 20000);
    }
    // The texts of the rows that passed the filter, in the order shown. The full set of loaded
    // lines is in the table's EventLines.
    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < form.table().rowCount(); ++row)
            texts << form.table().rowLine(row).toString();
        return texts;
    }
    QString note() const {
        return form.StatusBar1->findChild<QLabel*>(QStringLiteral("FollowNote"))->text();
    }
};

} // namespace

class FollowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initializeApplication(); }
    // The follow toggle is stored in the settings, so without clearing them one test would start
    // with the state another left behind.
    void init() { config.clear(); }

    void toggleIsNamedAndRemembered();
    void appendedLinesPassTheFilter();
    void selectionFollowsTheEndOrStays_data();
    void selectionFollowsTheEndOrStays();
    void replacedFileIsReadAgainWithANote();
    void nextDaysFileIsAdded();
    void watchLooksWithoutBeingAsked();
    void stripAndFindCountGrow();

private:
    ConfigFolder config;
};

void FollowTest::toggleIsNamedAndRemembered() {
    {
        // The inner block destroys the first window before the second is made, so the second can
        // know of the toggle only through the stored settings.
        Window w;
        QCOMPARE(w.form.FollowBtn->accessibleName(), QStringLiteral("Follow"));
        QVERIFY(!w.form.isFollowing());
        QVERIFY(w.note().isEmpty());
        w.form.show();
        // The shortcut is a key press to the window, and shortcuts work only in an active one.
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        QTest::keyClick(&w.form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.form.isFollowing());
        QVERIFY(w.form.FollowBtn->isChecked());
        QCOMPARE(w.note(), QStringLiteral("Following: no files loaded"));
        // One second is below the lower limit, so the value stored must be 2.
        w.form.setFollowInterval(1);
    }
    Window again;
    QVERIFY(again.form.isFollowing());
    QVERIFY(again.form.FollowBtn->isChecked());
    // Never more often than every two seconds.
    QFile stored(config.file());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    QVERIFY2(text.contains("MainFollow=") && text.contains("MainFollowInterval=2"), text);
}

// Only the new lines are judged; the rows before stay as they were shown, and
// the lines of other types hidden are counted on.
void FollowTest::appendedLinesPassTheFilter() {
    Window w;
    w.open(eventLines(0, 4) + eventLines(4, 2, "Error"));
    whenModal<TFilterForm>([](TFilterForm* dialog) {
        // Of events 0 to 5 only "event 1" contains this text. Of those added later, 10, 11 and 12
        // contain it too.
        dialog->IncludeStrings->setPlainText(QStringLiteral("event 1"));
        dialog->OkBtn->click();
    });
    w.form.SetFiltersBtn->click();
    waitForWork(w.form);
    QCOMPARE(w.rows(), QStringList{QStringLiteral("2026-12-14 10:00:01|Table|event 1")});

    w.form.setFollowing(true);
    // Turning following on may start a look of its own. It is waited out here so that the lines
    // appended next belong to the look the test asks for.
    QTRY_VERIFY(!w.form.isLooking());
    // The last line matches the filter but has no line break yet, so it must not be shown, even
    // though its text is already complete.
    QVERIFY(append(w.today, eventLines(10, 3) + "2026-12-14 10:00:59|Table|event 1"));
    w.look();
    const QStringList expected = {QStringLiteral("2026-12-14 10:00:01|Table|event 1"),
                                  QStringLiteral("2026-12-14 10:00:10|Table|event 10"),
                                  QStringLiteral("2026-12-14 10:00:11|Table|event 11"),
                                  QStringLiteral("2026-12-14 10:00:12|Table|event 12")};
    QCOMPARE(w.rows(), expected);
    // The line without its break waits for it.
    QVERIFY(append(w.today, "\r\n"));
    w.look();
    QCOMPARE(w.rows(), expected + QStringList{QStringLiteral("2026-12-14 10:00:59|Table|event 1")});
    // Six lines at the start, three complete ones and the one finished late make ten. Those the
    // filter hides are kept as well.
    QCOMPARE(stringsOf(w.form.table().EventLines).size(), 10);
    QVERIFY2(w.note().startsWith(QStringLiteral("Following, last grew at ")), qPrintable(w.note()));
}

void FollowTest::selectionFollowsTheEndOrStays_data() {
    QTest::addColumn<bool>("onLastRow");
    QTest::newRow("on the last row") << true;
    QTest::newRow("above it") << false;
}

void FollowTest::selectionFollowsTheEndOrStays() {
    QFETCH(bool, onLastRow);
    Window w;
    // Small enough that 200 rows can't all fit, or the top row would have no reason to move.
    w.form.resize(800, 400);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.open(eventLines(0, 200));
    // Rows count from 0, so 199 is the last of 200.
    const int selected = onLastRow ? 199 : 20;
    w.form.selectRow(selected);
    w.form.makeVisible(selected);
    // Taken before following starts, as the reference for both cases: the view must move past it
    // or stay exactly on it.
    const int top = w.form.EView->topRow();
    w.form.setFollowing(true);
    QTRY_VERIFY(!w.form.isLooking());
    QVERIFY(append(w.today, eventLines(200, 100)));
    w.look();
    QCOMPARE(w.form.table().rowCount(), 300);
    if (onLastRow) {
        QCOMPARE(w.form.EView->selectedRow(), 299);
        QVERIFY(w.form.EView->topRow() > top);
        // The last row, 299, is in view when the top row plus the rows of a page reach 300.
        QVERIFY(w.form.EView->topRow() + w.form.EView->pageRowCount() >= 300);
    } else {
        QCOMPARE(w.form.EView->selectedRow(), selected);
        QCOMPARE(w.form.EView->topRow(), top);
    }
}

void FollowTest::replacedFileIsReadAgainWithANote() {
    Window w;
    w.open(eventLines(0, 5));
    w.form.setFollowing(true);
    QTRY_VERIFY(!w.form.isLooking());
    QVERIFY(QFile::remove(w.today));
    // The new file is shorter than the old one, 72 bytes against 175, so it can't be read on from
    // where the last look ended. The old rows must go, not stay above the new ones.
    QVERIFY(append(w.today, eventLines(50, 2)));
    w.look();
    QCOMPARE(w.rows(), QStringList({QStringLiteral("2026-12-14 10:00:50|Table|event 50"),
                                    QStringLiteral("2026-12-14 10:00:51|Table|event 51")}));
    QVERIFY2(w.note().contains(QStringLiteral("EventLog2026-12-14.txt changed and was read again")),
             qPrintable(w.note()));
}

void FollowTest::nextDaysFileIsAdded() {
    Window w;
    w.open(eventLines(0, 3));
    w.form.setFollowing(true);
    QTRY_VERIFY(!w.form.isLooking());
    QCOMPARE(w.form.shownFileCount(), 1);
    // A file that didn't exist at the time of loading, in the same folder; the first day's file is
    // left as it was.
    QVERIFY(append(w.dir.filePath(QStringLiteral("EventLog2026-12-15.txt")),
                   "2026-12-15 00:00:01|Login|Bo\r\n"));
    w.look();
    QCOMPARE(w.form.shownFileCount(), 2);
    QCOMPARE(w.rows().last(), QStringLiteral("2026-12-15 00:00:01|Login|Bo"));
}

// Nobody asks: the system's notice or the poll brings the lines.
void FollowTest::watchLooksWithoutBeingAsked() {
    Window w;
    w.open(eventLines(0, 3));
    // There is no wait for a look here. Whether the first look or a later one takes the new lines,
    // the count must end at five, so no line may be taken twice.
    w.form.setFollowing(true);
    QVERIFY(append(w.today, eventLines(3, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(w.form.table().rowCount(), 5, 5000);
}

// The strip counts on from its bars, the marks of the first rule with them,
// and the find bar counts again.
void FollowTest::stripAndFindCountGrow() {
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.open(eventLines(0, 5) + eventLines(5, 1, "Error"));
    TimeStrip* strip = w.form.findChild<TimeStrip*>(QStringLiteral("TimeStrip"));
    // The strip counts in the background and may lag behind the table, so its figures are waited
    // for.
    QTRY_COMPARE(strip->buckets().rowsCounted, 6);
    QTRY_VERIFY(strip->buckets().markedBy.has_value());
    w.form.openFind();
    FindBar* bar = w.form.findChild<FindBar*>(QStringLiteral("FindBar"));
    // Among events 0 to 5 this text is found once.
    QTest::keyClicks(bar->FindEdit, QStringLiteral("event 1"));
    QTRY_COMPARE(bar->CountLabel->text(), QStringLiteral("1 row matches"));

    w.form.setFollowing(true);
    QTRY_VERIFY(!w.form.isLooking());
    // Event 70 adds a row to the strip but neither a mark nor a find match, which keeps the three
    // totals apart. Its time is also earlier than that of event 12 before it.
    QVERIFY(append(w.today, eventLines(10, 3, "Error") + eventLines(70, 1)));
    w.look();
    QTRY_COMPARE(strip->buckets().rowsCounted, 10);
    const std::vector<int>& counts = strip->buckets().counts;
    // The bars must add up to the rows counted, 6 + 4, so no row is dropped or counted twice when
    // the new ones are put in.
    QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), 10);
    // The rule "Error" in the Type marks four rows: one loaded, three added.
    QTRY_COMPARE(std::accumulate(strip->buckets().marked.begin(), strip->buckets().marked.end(), 0),
                 4);
    // Events 1, 10, 11 and 12. The find bar has to count again by itself, as its text hasn't
    // changed.
    QTRY_COMPARE(bar->CountLabel->text(), QStringLiteral("4 rows match"));
}

QTEST_MAIN(FollowTest)
#include "FollowTest.moc"
