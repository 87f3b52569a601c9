// The main window over the event table: its caption, its remembered size,
// the status bar, "Remove Filters", "Export", the error box and Ctrl+C.
#include "app/Startup.h"
#include "events/EventFilter.h"
#include "platform/PlatformError.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"
#include "ui/Filters.h"
#include "ui/FindBar.h"
#include "ui/HandlerGuard.h"
#include "ui/Main.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// Three shapes of line, used as rows 0 to 2: a complete event, a line without any bars, and one
// whose description itself holds a bar. The expected texts and row counts in the tests depend on
// this order.
const QString Lines = QStringLiteral("2026-11-03 14:22:07|Login|Player \"Ann\" logged in\r\n"
                                     "short\r\n"
                                     "2026-11-03 14:22:09|Table|a|b\r\n");

// The main window wired up for a test. The order of the members matters: form is built from loaded
// and filters from the address of form, so each must be declared after what it takes.
struct Window {
    LoadedEvents loaded;
    TMainForm form{loaded};
    TFilterForm filters{&form};

    Window() { form.FilterForm = &filters; }

    // "Set Filters" with include strings, answered with "Ok".
    void filterBy(const QStringList& include) {
        // The answer is set up before the click, because the dialog is modal and the code after
        // the click cannot reach it while it is open.
        whenModal<TFilterForm>([&](TFilterForm* dialog) {
            dialog->IncludeStrings->setPlainText(include.join('\n'));
            dialog->OkBtn->click();
        });
        form.SetFiltersBtn->click();
        // Applying the filter is work that can outlast the click. Without the wait a test could
        // read the status or rows of the previous table.
        waitForWork(form);
    }

    // Shows the text as if it had come from the given number of files, without reading any. It
    // changes the same loaded object the form was built with, so a test can alter that object
    // later and see whether the form notices.
    void load(const QString& text, int files) {
        loaded.LoadedLines = linesOf(text);
        loaded.LoadedFileCount = files;
        form.showLoadedEvents(loaded);
        waitForWork(form);
    }
    // The panel texts from left to right by object name: StatusPanel0 holds the file count,
    // StatusPanel1 the selected line and StatusPanel2 the filter state.
    QStringList status() const {
        QStringList texts;
        for (int i = 0; i < 3; ++i)
            texts << form.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))
                         ->text();
        return texts;
    }
    // Sizes and positions can be compared only once the window system has really put the window on
    // screen, so tests of geometry, painting and most key handling start here.
    void showExposed() {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
};

struct Box {
    QString title;
    QString text;
};

// Records the next error box and dismisses it.
std::shared_ptr<Box> answerErrorBox() {
    // The box is shared between the test and the handler, which holds its own reference, so it
    // stays valid whichever of them ends first. Its text stays empty until an error box has been
    // shown, and a test can use that to check that none came.
    auto box = std::make_shared<Box>();
    whenModal<QMessageBox>([box](QMessageBox* shown) {
        box->title = shown->windowTitle();
        box->text = shown->text();
        shown->button(QMessageBox::Ok)->click();
    });
    return box;
}

// Types the name into the dialog and confirms it, as the user would.
void saveAs(QFileDialog* dialog, const QString& fileName) {
    // This is the object name of the line edit within Qt's own file dialog. A native dialog has no
    // such child, so the tests depend on the Qt one being used.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
    // The cast is needed because accept() is protected in QFileDialog but public in QDialog. The
    // call is virtual, so the file dialog's own handling still runs, including the question before
    // a file is replaced.
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
}

// Reads the bytes without text translation, so the \r\n line ends are compared as written. The
// marker makes a file that cannot be opened differ from an empty one in a failed comparison.
QByteArray contentOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// The form reads its settings while it is being built and writes them when it closes, so a test
// first writes config, then makes its Window, and reads config back after close(). Most tests fill
// the table through Window::load; changedFileIsNamedAndRowsShownStay opens a real file, since it
// is about losing that file.
class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initializeApplication(); }
    // QTest calls this before every test and every data row, so a size saved by one window's close
    // cannot become the starting size of the next.
    void init() { config.clear(); }

    void captionTellsTheBuild();
    void windowSettingsInAndOut_data();
    void windowSettingsInAndOut();
    void maximisedRestoresItsNormalSize();
    void storedSizeBeyondTheScreenIsFitted_data();
    void storedSizeBeyondTheScreenIsFitted();
    void statusPanelsGrowToTheirText();
    void keyboardAlone();
    void badStoredValueIsShownAndTheWindowOpens();
    void statusFollowsRebuildsAndSelection();
    void removeFiltersBeforeAnyLoad();
    void exportThroughTheDialog();
    void changedFileIsNamedAndRowsShownStay();
    void failedExportIsShownAndChangesNothing();
    void cancelledExportLeavesTheOldFile();
    void rebuildOutOfMemoryChangesNothing();
    void guardShowsEveryKindOfError_data();
    void guardShowsEveryKindOfError();
    void copyGivesTheSelectedRowAsAnEventLine_data();
    void copyGivesTheSelectedRowAsAnEventLine();

private:
    ConfigFolder config;
};

void MainFormTest::captionTellsTheBuild() {
    Window w;
    const QString caption = QStringLiteral("Orvane - Event Log Viewer 1.07");
    // Pointers of 8 bytes mean a 64-bit build, which adds the suffix; a build with 4-byte pointers
    // shows the bare caption.
    QCOMPARE(w.form.windowTitle(), sizeof(void*) == 8 ? caption + " (64-bit)" : caption);
}

void MainFormTest::windowSettingsInAndOut_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("saved"); // MainWidth MainHeight MainMax after closing

    QTest::newRow("empty store: design size") << QByteArray() << QSize(640, 480) << "640 480 0";
    QTest::newRow("stored size") << QByteArray("MainWidth=760\nMainHeight=700\n") << QSize(760, 700)
                                 << "760 700 0";
    // Width and height are judged separately: the width of 0 gives way to the design width 640,
    // while the stored 700 is still used.
    QTest::newRow("0 or less ignored per dimension")
        << QByteArray("MainWidth=0\nMainHeight=700\n") << QSize(640, 700) << "640 700 0";
    QTest::newRow("negative ignored")
        << QByteArray("MainWidth=760\nMainHeight=-5\n") << QSize(760, 480) << "760 480 0";
    // 300 by 200 is raised to 640 by 480, and the raised size is what the close saves.
    QTest::newRow("below the minimum gives the minimum")
        << QByteArray("MainWidth=300\nMainHeight=200\n") << QSize(640, 480) << "640 480 0";
    // Words that are no numbers count as if nothing were stored. A list of values is treated
    // differently, as badStoredValueIsShownAndTheWindowOpens shows.
    QTest::newRow("unreadable text")
        << QByteArray("MainWidth=wide\nMainMax=yes\n") << QSize(640, 480) << "640 480 0";
}

void MainFormTest::windowSettingsInAndOut() {
    QFETCH(QByteArray, stored);
    QFETCH(QSize, shown);
    QFETCH(QString, saved);

    // This has to come before the Window is made, since the form takes its settings while it is
    // built.
    config.write(stored);
    Window w;
    w.showExposed();
    QCOMPARE(w.form.size(), shown);
    QVERIFY(!w.form.isMaximized());
    // Centred but for the frame, which the window system adds.
    const QPoint centre = w.form.screen()->availableGeometry().center();
    QVERIFY2((w.form.frameGeometry().center() - centre).manhattanLength() <= 8, "opens centred");

    // The close is what saves, so the values can be read while the window object still exists.
    w.form.close();
    const QVariantMap values = config.values();
    QCOMPARE(QStringList({values["MainWidth"].toString(), values["MainHeight"].toString(),
                          values["MainMax"].toString()})
                 .join(' '),
             saved);
}

void MainFormTest::maximisedRestoresItsNormalSize() {
    config.write("MainWidth=760\nMainHeight=700\nMainMax=1\n");
    {
        // The block ends the first window before the second one is made, so the second starts from
        // what the first has saved, as a new start of the program would.
        Window w;
        w.showExposed();
        QVERIFY(w.form.isMaximized());
        // The maximised size is never recorded.
        w.form.close();
        QCOMPARE(config.values()["MainWidth"].toString(), "760");
        QCOMPARE(config.values()["MainHeight"].toString(), "700");
        QCOMPARE(config.values()["MainMax"].toString(), "1");
    }
    Window w;
    w.showExposed();
    QVERIFY(w.form.isMaximized());
    w.form.showNormal();
    // The window system may apply the smaller size some time after showNormal() returns, so the
    // comparison is retried until it holds or times out.
    QTRY_COMPARE(w.form.size(), QSize(760, 700));
    w.form.close();
    QCOMPARE(config.values()["MainMax"].toString(), "0");
}

void MainFormTest::storedSizeBeyondTheScreenIsFitted_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("far too wide") << QByteArray("MainWidth=999999\nMainHeight=600\n");
    QTest::newRow("too wide and high") << QByteArray("MainWidth=40000\nMainHeight=40000\n");
    QTest::newRow("maximised over a huge normal size")
        << QByteArray("MainWidth=40000\nMainHeight=40000\nMainMax=1\n");
}

// The window opens where it can be seen whole, and the size stored at the
// close fits, so the next start is right again.
void MainFormTest::storedSizeBeyondTheScreenIsFitted() {
    QFETCH(QByteArray, stored);
    config.write(stored);
    Window w;
    w.showExposed();
    // The available geometry leaves out what the desktop keeps for itself, such as a task bar, so
    // fitting here is stricter than fitting on the screen.
    const QRect work = w.form.screen()->availableGeometry();
    // For the maximised row this brings out the normal size underneath, which is the one that has
    // to fit; the other rows are already in that state.
    w.form.showNormal();
    // The frame is checked, not just the client area, so the title bar and borders must be within
    // the work area too. The message prints the frame, because a bare failure would not tell which
    // edge is outside.
    QTRY_VERIFY2(work.contains(w.form.frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(w.form.frameGeometry().x())
                                .arg(w.form.frameGeometry().y())
                                .arg(w.form.frameGeometry().width())
                                .arg(w.form.frameGeometry().height())));
    w.form.close();
    const QVariantMap values = config.values();
    QVERIFY(values["MainWidth"].toInt() <= work.width());
    QVERIFY(values["MainHeight"].toInt() <= work.height());
}

// Each panel keeps its designed width at least and grows to show its
// whole text, whatever the numbers or the font.
void MainFormTest::statusPanelsGrowToTheirText() {
    Window w;
    w.showExposed();
    // A nine-digit file count makes a long text for the first panel, whose designed width is 75.
    w.load(Lines, 123456789);
    const auto panels = [&] {
        // The pattern takes exactly one digit after the name, and fit below uses that digit as an
        // index, for example StatusPanel1 gives 175. A panel numbered above 2 would need its own
        // entry in designed.
        return w.form.StatusBar1->findChildren<QLabel*>(QRegularExpression("^StatusPanel\\d$"));
    };
    const auto fit = [&] {
        const int designed[] = {75, 175, 75};
        for (const QLabel* panel : panels()) {
            const int i = panel->objectName().back().digitValue();
            // The designed width is compared with the whole panel, the text with the contents
            // rectangle, which leaves out frame and margins. A panel as wide as its text but with
            // a frame around it would still cut the text off.
            if (panel->width() < designed[i] ||
                panel->contentsRect().width() <
                    panel->fontMetrics().horizontalAdvance(panel->text()))
                return false;
        }
        return true;
    };
    // A layout is redone when events are processed, not at the moment the text changes, so the
    // check is repeated until it holds.
    QTRY_VERIFY(fit());
    QFont larger = w.form.StatusBar1->font();
    larger.setPixelSize(20);
    // Only the font changes here, not the text, so the panels have to measure themselves again
    // without being given a new text.
    for (QLabel* panel : panels())
        panel->setFont(larger);
    QTRY_VERIFY(fit());
}

// Tab goes round the buttons, the list and the open find bar; Enter presses
// the focused button; a load leaves the focus in the list on its first row.
void MainFormTest::keyboardAlone() {
    Window w;
    w.form.show();
    // Active is more than exposed: a window that is not active has no focus widget, and focused()
    // would then follow a null pointer.
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    const auto focused = [] { return QApplication::focusWidget()->objectName(); };
    // Sends each key to the widget that has the focus at that moment and notes where the focus
    // lands, so the names begin with the first stop after the start and end with the widget now
    // focused.
    const auto walk = [&](Qt::Key key, int steps) {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            names << focused();
        }
        return names;
    };
    QCOMPARE(focused(), "SelectFilesBtn");
    // Seven steps lead back to the starting button, which shows that the ring is closed and that
    // the hidden find bar takes no part in it.
    QCOMPARE(walk(Qt::Key_Tab, 7),
             QStringList({"SetFiltersBtn", "RemoveFiltersBtn", "ExportBtn", "FollowBtn",
                          "HighlightRulesBtn", "EView", "SelectFilesBtn"}));
    QCOMPARE(walk(Qt::Key_Backtab, 4),
             QStringList({"EView", "HighlightRulesBtn", "FollowBtn", "ExportBtn"}));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), "RemoveFiltersBtn");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The panels are empty until the table is first built, so these zero counts show that Enter
    // really pressed the button.
    QCOMPARE(w.status(), QStringList({"Files:  0", "Line:  0 of 0", "Unfiltered"}));

    w.load(Lines, 1);
    QCOMPARE(focused(), "EView");
    QCOMPARE(w.form.EView->selectedRow(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(w.form.EView->selectedRow(), 2);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(focused(), "FindEdit");
    // With the bar open its controls join the ring: from FindEdit through the bar's four buttons
    // and boxes, then on to the window's own buttons.
    QCOMPARE(walk(Qt::Key_Tab, 7),
             QStringList({"FindPreviousBtn", "FindNextBtn", "MatchCaseCB", "CloseFindBtn",
                          "SelectFilesBtn", "SetFiltersBtn", "RemoveFiltersBtn"}));
    QCOMPARE(walk(Qt::Key_Backtab, 4),
             QStringList({"SetFiltersBtn", "SelectFilesBtn", "CloseFindBtn", "MatchCaseCB"}));
}

// The settings are read in the order width, height, maximised, and the bad height ends the
// reading.
void MainFormTest::badStoredValueIsShownAndTheWindowOpens() {
    // A list where a number belongs: what was read before it still applies.
    config.write("MainWidth=760\nMainHeight=1, 2\nMainMax=1\n");
    std::shared_ptr<Box> box = answerErrorBox();
    Window w;
    QCOMPARE(box->text, "Invalid data type for 'MainHeight'");
    w.showExposed();
    // 760 was read before the bad value. The height stays at the design's 480, and the stored
    // MainMax=1, which comes after it, has no effect.
    QCOMPARE(w.form.size(), QSize(760, 480));
    QVERIFY(!w.form.isMaximized());
    // Only the start of the caption is compared, since a 64-bit build adds its suffix.
    QCOMPARE(w.form.windowTitle().left(TMainForm::DesignCaption.size()), TMainForm::DesignCaption);
}

void MainFormTest::statusFollowsRebuildsAndSelection() {
    Window w;
    w.showExposed();
    // Before any load the panels are empty rather than showing zero counts.
    QCOMPARE(w.status(), QStringList({"", "", ""}));

    w.load(Lines, 2);
    QCOMPARE(w.status(), QStringList({"Files:  2", "Line:  1 of 3", "Unfiltered"}));
    QCOMPARE(w.form.EView->selectedRow(), 0);

    QTest::keyClick(w.form.EView, Qt::Key_End);
    QCOMPARE(w.status()[1], "Line:  3 of 3");
    QTest::keyClick(w.form.EView, Qt::Key_Up);
    QCOMPARE(w.status()[1], "Line:  2 of 3");
    // A screen reader finds the selected row in the list's table.
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(w.form.EView)->tableInterface();
    // The table counts rows from 0 and the status from 1, so "Line:  2 of 3" is row 1 here.
    QCOMPARE(table->selectedRows(), QList<int>{1});
    QStringList cells;
    for (QAccessibleInterface* cell : table->selectedCells())
        cells << cell->text(QAccessible::Name);
    // A line without bars is shown whole in the first column, and the other two cells are empty.
    QCOMPARE(cells, QStringList({"short", "", ""}));

    // A later failed load counted files of its own: the status still counts
    // the files whose lines are shown.
    w.loaded.LoadedFileCount = 7;
    // Moving the selection makes the form write the status anew, which is when a count taken from
    // loaded would show 7 instead of 2.
    QTest::keyClick(w.form.EView, Qt::Key_Home);
    QCOMPARE(w.status(), QStringList({"Files:  2", "Line:  1 of 3", "Unfiltered"}));

    // Only the first line contains "logged", so one row is left and it is selected. The next
    // filter matches nothing, which gives 0 of 0 and the hint in the empty list.
    w.filterBy({"logged"});
    QCOMPARE(w.status(), QStringList({"Files:  2", "Line:  1 of 1", "Filtered"}));
    QCOMPARE(w.form.EView->emptyText(), QString());
    w.filterBy({"nowhere"});
    QCOMPARE(w.status(), QStringList({"Files:  2", "Line:  0 of 0", "Filtered"}));
    QCOMPARE(w.form.EView->emptyText(), TMainForm::NoRowsMatchText);

    // Removing the filter brings back all three rows, chooses the first again and takes the hint
    // away.
    w.form.RemoveFiltersBtn->click();
    QCOMPARE(w.status(), QStringList({"Files:  2", "Line:  1 of 3", "Unfiltered"}));
    QCOMPARE(w.form.EView->emptyText(), QString());
}

void MainFormTest::removeFiltersBeforeAnyLoad() {
    Window w;
    w.showExposed();
    // With nothing loaded the button still builds a table, an empty one, so the status goes from
    // blank to zero counts.
    w.form.RemoveFiltersBtn->click();
    QCOMPARE(w.status(), QStringList({"Files:  0", "Line:  0 of 0", "Unfiltered"}));
    QCOMPARE(w.form.EView->rowCount(), 0);
}

void MainFormTest::exportThroughTheDialog() {
    QTemporaryDir dir;
    Window w;
    w.showExposed();
    w.load(Lines, 1);

    // A name without an extension gets ".txt".
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        saveAs(dialog, dir.filePath("events"));
    });
    w.form.ExportBtn->click();
    // The click returns once the dialog is closed, but the file is written as work of the form, so
    // its content may be read only after the wait.
    waitForWork(w.form);
    QCOMPARE(filters, QStringList({"Text files (*.txt)", "All files (*.*)"}));
    const QString file = dir.filePath("events.txt");
    // The line without bars is written with both of them, "short||", so each exported line has its
    // three fields; the other two lines come out just as they were loaded.
    QCOMPARE(contentOf(file), QByteArray("2026-11-03 14:22:07|Login|Player \"Ann\" logged in\r\n"
                                         "short||\r\n"
                                         "2026-11-03 14:22:09|Table|a|b\r\n"));

    // The next export offers the last name; cancelling touches nothing.
    QString offered;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    w.form.ExportBtn->click();
    QCOMPARE(offered, file);
    QVERIFY(contentOf(file).startsWith("2026-11-03 14:22:07|Login"));

    // Replacing it asks first; the filtered rows replace the old content.
    w.filterBy({"a|b"});
    bool asked = false;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        // The question comes up inside the accept() that saveAs calls, so its answer has to be set
        // up within the dialog's handler and before saveAs, or nothing would answer it.
        whenModal<QMessageBox>([&](QMessageBox* prompt) {
            asked = true;
            prompt->button(QMessageBox::Yes)->click();
        });
        saveAs(dialog, file);
    });
    w.form.ExportBtn->click();
    waitForWork(w.form);
    QVERIFY(asked);
    // The file held three lines before and holds one now: the export replaces the content and adds
    // nothing to it.
    QCOMPARE(contentOf(file), QByteArray("2026-11-03 14:22:09|Table|a|b\r\n"));
}

void MainFormTest::failedExportIsShownAndChangesNothing() {
    QTemporaryDir dir;
    Window w;
    w.showExposed();
    w.load(Lines, 1);
    // Moves to row 1, because a wrong rebuild would choose row 0 and could not be told from an
    // untouched selection otherwise.
    QTest::keyClick(w.form.EView, Qt::Key_Down);
    const QStringList status = w.status();

    // The folder "missing" does not exist, so the file cannot be created in it.
    const QString target = dir.filePath("missing/events.txt");
    whenModal<QFileDialog>([&](QFileDialog* dialog) { saveAs(dialog, target); });
    // The error box follows once the file dialog is gone.
    std::shared_ptr<Box> box = answerErrorBox();
    w.form.ExportBtn->click();
    waitForWork(w.form);

    QCOMPARE(box->title, "tallyglass");
    // Only the start is compared, as the rest of the message gives the reason for the failure.
    QVERIFY2(box->text.startsWith("Cannot create file \"" + target + "\". "),
             qPrintable(box->text));
    QVERIFY(w.form.isVisible());
    QCOMPARE(w.form.EView->rowCount(), 3);
    QCOMPARE(w.form.EView->selectedRow(), 1);
    QCOMPARE(w.status(), status);
    QVERIFY(!QFile::exists(target));
}

void MainFormTest::cancelledExportLeavesTheOldFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath("events.txt");
    {
        // The block closes the file, so its content is on disk before the export begins.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old export\r\n");
    }
    Window w;
    // Enough rows that the writer is still at work when the cancel comes.
    QString text;
    for (int i = 0; i < 400000; ++i)
        text += QStringLiteral("2026-11-03 14:22:07|Login|Player %1 logged in\r\n").arg(i);
    w.load(text, 1);
    w.form.exportTo(file);
    // Makes sure that the export is still running; if it had already ended, the cancel below would
    // test nothing.
    QVERIFY(w.form.isWorking());
    QElapsedTimer clock;
    clock.start();
    w.form.cancelWork();
    QVERIFY(!w.form.isWorking());
    QVERIFY2(clock.elapsed() < 500, "the cancel waits for nothing");
    QCOMPARE(w.form.EView->rowCount(), 400000);
    // The abandoned writer leaves nothing behind: no file, no result.
    QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"events.txt"});
    // The old bytes must be whole: a cancelled export may neither shorten the file nor replace it
    // with a part of the new one.
    QCOMPARE(contentOf(file), QByteArray("old export\r\n"));
}

void MainFormTest::rebuildOutOfMemoryChangesNothing() {
#if !defined(Q_OS_LINUX) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs an address-space limit, under which AddressSanitizer cannot run");
#else
    Window w;
    w.showExposed();
    w.load(Lines, 2);
    QTest::keyClick(w.form.EView, Qt::Key_Down);
    const QStringList status = w.status();

    // Lines that alternate between two chunks: a run each, so copying the
    // list for the rebuild takes far more than the limit leaves.
    const LineList a = linesOf(u"2026-11-03 14:22:07|Login|a\r\n");
    const LineList b = linesOf(u"2026-11-03 14:22:08|Login|b\r\n");
    LoadedEvents big;
    // Odd turns add a and even turns add b, so no two neighbours come from the same chunk and
    // nothing can be joined into a longer run.
    for (int i = 0; i < 2000000; ++i)
        big.LoadedLines.append(i % 2 ? a : b);
    big.LoadedFileCount = 9;
    {
        // 16 << 20 is 16,777,216 bytes. Spread over 2,000,000 runs that is a little over 8 bytes a
        // run, so a copy that needs more than this for each run fails. The big list is built
        // before the limit starts, so only the rebuild meets it.
        AddressSpaceLimit limit(std::size_t(16) << 20);
        if (!limit.isEnforced())
            QSKIP("the address-space limit is not enforced here");
        std::shared_ptr<Box> box = answerErrorBox();
        // The guard catches the std::bad_alloc and shows it as an error box, which the handler set
        // up just before answers.
        runGuarded(&w.form, [&] { w.form.showLoadedEvents(big); });
        // Lifted before the comparisons, which need memory themselves.
        limit.lift();
        QCOMPARE(box->text, "Out of memory");
    }
    // The new list must not replace the old one before the whole rebuild has succeeded, so the
    // table, the view, the selection and the status all still belong to the first load.
    QCOMPARE(w.form.table().EventLines.count(), 3);
    QCOMPARE(w.form.EView->rowCount(), 3);
    QCOMPARE(w.form.EView->selectedRow(), 1);
    QCOMPARE(w.status(), status);
    QCOMPARE(w.form.table().row(2).Description, "a|b");
#endif
}

void MainFormTest::guardShowsEveryKindOfError_data() {
    // The number picks the exception thrown in the test: 0 is a PlatformError, 1 a std::bad_alloc,
    // and 2 a std::runtime_error.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("platform error") << 0 << "Cannot open file \"x\". Gone";
    QTest::newRow("out of memory") << 1 << "Out of memory";
    QTest::newRow("other exception") << 2 << "broken";
}

void MainFormTest::guardShowsEveryKindOfError() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    Window w;
    w.showExposed();
    std::shared_ptr<Box> box = answerErrorBox();
    // The platform error and the runtime error carry the expected text themselves. std::bad_alloc
    // is thrown without one, so "Out of memory" has to come from the guard.
    runGuarded(&w.form, [&] {
        if (kind == 0)
            throw PlatformError(text);
        if (kind == 1)
            throw std::bad_alloc();
        throw std::runtime_error(text.toStdString());
    });
    QCOMPARE(box->title, "tallyglass");
    QCOMPARE(box->text, text);
}

void MainFormTest::copyGivesTheSelectedRowAsAnEventLine_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("copied");
    // The copied text has no line end, unlike an exported line.
    QTest::newRow("event line") << 0 << "2026-11-03 14:22:07|Login|Player \"Ann\" logged in";
    QTest::newRow("short line gets its bars") << 1 << "short||";
    QTest::newRow("bar in the description kept") << 2 << "2026-11-03 14:22:09|Table|a|b";
}

void MainFormTest::copyGivesTheSelectedRowAsAnEventLine() {
    QFETCH(int, row);
    QFETCH(QString, copied);
    Window w;
    w.showExposed();
    w.load(Lines, 1);
    // A known text replaces whatever an earlier data row copied, so a copy that does nothing
    // cannot pass.
    QGuiApplication::clipboard()->setText("before");
    w.form.EView->selectRow(row);
    w.form.EView->setFocus();
    QTest::keyClick(w.form.EView, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

// A file deleted while its rows are shown: the rows on screen stay, rows
// scrolled to come empty, a filter fails with a box, and the status bar
// names the file until another load.
void MainFormTest::changedFileIsNamedAndRowsShownStay() {
    QTemporaryDir dir;
    const QString path = dir.filePath("EventLog2026-11-03.txt");
    // 2000 rows are far more than the window shows at once, so the last ones have not been painted
    // when the file goes away.
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "2026-11-03 14:22:07|Table|row " + QByteArray::number(i) + "\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
    Window w;
    w.showExposed();
    // The folder is opened, not the file, and the form finds the log in it.
    w.form.openPaths({dir.path()});
    waitForWork(w.form);
    QCOMPARE(w.form.table().rowCount(), 2000);
    QTest::qWait(50); // the first rows painted
    const auto note = [&] {
        return w.form.StatusBar1->findChild<QLabel*>(QStringLiteral("ChangedFileNote"))->text();
    };
    QVERIFY(note().isEmpty());

    QVERIFY(QFile::remove(path));
    // Row 0 was on screen before the file was removed, and its text must still be there without
    // the file.
    QCOMPARE(w.form.table().rowLine(0).toString(),
             QStringLiteral("2026-11-03 14:22:07|Table|row 0"));
    // End scrolls to rows that have not been shown yet, so their text has to be read from the
    // file, and that failure sets the note. It happens with the painting, hence the retry.
    QTest::keyClick(w.form.EView, Qt::Key_End);
    QTRY_VERIFY(note().contains("EventLog2026-11-03.txt"));
    QVERIFY(note().contains("changed since it was loaded"));
    QCOMPARE(w.form.table().rowLine(0).toString(),
             QStringLiteral("2026-11-03 14:22:07|Table|row 0"));

    // The find's count is work the window does on its own: the note tells
    // of the file, a box does not. A filter the user asked for does show one.
    const auto box = answerErrorBox();
    QTest::keyClick(w.form.EView, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w.form.findChild<FindBar*>(QStringLiteral("FindBar"))->FindEdit, "row 1999");
    waitForWork(w.form);
    // Gives a box that came late the time to appear, so the empty text below really means that
    // there was none.
    QTest::qWait(50);
    QVERIFY(box->text.isEmpty());
    QVERIFY(note().contains("EventLog2026-11-03.txt"));
    // The error box handler set up before the find is still waiting, and it is this filter that
    // uses it: the filter has to read every line and cannot do so without the file.
    w.filterBy({"row 1999"});
    QVERIFY(box->text.contains("EventLog2026-11-03.txt"));
    QVERIFY(note().contains("EventLog2026-11-03.txt"));

    // A new load replaces the rows that depended on the lost file, so the note about it must go.
    w.load(Lines, 1);
    QVERIFY(note().isEmpty());
}

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
