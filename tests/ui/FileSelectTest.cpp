// The file selection dialog driven as a user drives it: the folder picker,
// the lists and their counts, local and remote loads (against the LogsEvent
// server of tools/, over http and https), a cancel, the settings, and the
// main window taking what was loaded.
#include "ui/FileSelect.h"
#include "app/Startup.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/sources/RemoteServer.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

namespace {

// The three days hold 2, 1 and 2 lines, 5 in all, and later row counts rest on that. The message
// "b" in Day1 and "b e" in Day3 are what the main window test filters for; the b inside "Table" is
// not meant to count.
const QByteArray Day1 = "2024-03-01 10:00:00|Login|a\r\n2024-03-01 10:00:01|Table|b\r\n";
const QByteArray Day2 = "2024-03-02 11:00:00|Login|c\r\n";
const QByteArray Day3 = "2024-03-03 12:00:00|Table|d\r\n2024-03-03 12:00:01|Login|b e\r\n";

// A failed QVERIFY returns from this helper alone, so the calling test function runs on. The bytes
// reach the disk when file closes at the end of the scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Brings a day's bytes into the same string list form that stringsOf gives for LoadedLines, so
// expected and loaded lines can be compared directly.
QStringList dayLines(const QByteArray& text) {
    return stringsOf(linesOf(QString::fromUtf8(text)));
}

// Texts in row order, so comparing the result checks the sorting as well as the contents.
QStringList entries(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Records the next message box and presses its default button.
std::shared_ptr<QString> answerBox() {
    // The handler runs after this function has returned, so the text is shared between it and the
    // caller. Call this before the action that opens the box, and read the text once the box is
    // closed; until then it is empty.
    auto text = std::make_shared<QString>();
    whenModal<QMessageBox>([text](QMessageBox* box) {
        *text = box->text();
        // Without a default button Ok is pressed, so the box must have one or the other.
        box->defaultButton() ? box->defaultButton()->click()
                             : box->button(QMessageBox::Ok)->click();
    });
    return text;
}

// Chooses folder in the picker that "Select Folder" opens.
void pickFolder(TFileSelectForm* form, const QString& folder) {
    // Set up before the click, because the picker is modal and click() does not return until it
    // has closed.
    whenModal<QFileDialog>([folder](QFileDialog* picker) {
        // fileNameEdit is the object name of the name field in Qt's own file dialog. A native
        // platform dialog has no such child widget.
        picker->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
        // The call is virtual, so QFileDialog's own accept still runs and takes the folder from
        // the name field.
        static_cast<QDialog*>(picker)->accept(); // QFileDialog hides it
    });
    form->SelectFolderBtn->click();
    // The folder is listed as background work after the picker closes. Waiting here means callers
    // find LocalFileList filled.
    waitForWork(*form);
}

// The idle time-out is long on purpose: the cancel test demands an end within 10 seconds, which a
// 60 second time-out cannot bring about by itself.
HttpOptions patientOptions() {
    HttpOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    options.idleTimeout = std::chrono::seconds(60);
    return options;
}

// A shown dialog together with the result object it loads into. loaded has to be declared before
// form: members are built in this order and destroyed in reverse, so the form is gone before the
// object it was given.
struct Dialog {
    LoadedEvents loaded;
    TFileSelectForm form{loaded, nullptr, patientOptions()};

    // The form is shown and exposed before a test touches it, since the tests send mouse and key
    // events and read isVisible(). A failure here is recorded but does not stop the test that
    // builds the Dialog.
    Dialog() {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // Brings the remote page to the front as well as filling its fields, because "Select All"
    // works on the page shown. Nothing is requested until the caller clicks RemoteGetBtn. The
    // password is the word that failedListLogsItsCause searches the log for.
    void fillRemote(int port, const QString& ip = "127.0.0.1") {
        form.PageControl1->setCurrentWidget(form.RemotePage);
        form.IPEdit->setText(ip);
        form.PortEdit->setText(QString::number(port));
        form.PWEdit->setText("secret");
    }
};

} // namespace

// Qt Test runs the private slots: initTestCase once, init before each test function and each data
// row, and a _data slot to supply the rows its namesake reads with QFETCH. The log folders are
// written once and then shared, so a test must not change them.
class FileSelectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Closing a dialog stores its fields, so without this a folder or server address from one case
    // would turn up in the next.
    void init() { config.clear(); }

    void folderChoiceListsSortedIgnoringCase();
    void selectionCountsFollowTheShownPage();
    void buttonsStayCentred();
    void okWithNothingSelected();
    void doubleClickLoadsThatEntry();
    void localLoadFailingOnItsSecondFile();
    void remoteListAndFetch_data();
    void remoteListAndFetch();
    void cancelDuringASlowFetch();
    void slowFolderListingCanBeCancelled();
    void failedListLogsItsCause();
    void fieldsWrittenOnCancelAndReadAtNextStart();
    void mainWindowTakesTheLoadFilteredOrNot();
    void tabReachesEveryControlOfThePage_data();
    void tabReachesEveryControlOfThePage();
    void keysOnTheFocusedControl_data();
    void keysOnTheFocusedControl();

private:
    // Joins a relative path to the temporary log folder. It creates nothing, and serves for files
    // as well as folders.
    QString logFolder(const QString& name) const { return logs.filePath(name); }

    ConfigFolder config;
    // Stands in for the user's data folder, through XDG_DATA_HOME. Both temporary folders are
    // deleted with their contents when the test object goes.
    QTemporaryDir data;
    QTemporaryDir logs;
};

void FileSelectTest::initTestCase() {
    initializeApplication();
    // Puts the default log folder below the temporary folder, so the starting folder expected of
    // the picker does not depend on the user's home.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QVERIFY(QDir(data.path()).mkpath("Orvane/Logs"));
    QVERIFY(QDir(logs.path()).mkpath("mixed"));
    // The names differ in case to tell two sort orders apart. By character code the order would be
    // EVENTLOG (03), EventLog (02), eventlog (01); ignoring case the dates decide, giving 01, 02,
    // 03.
    writeFile(logFolder("mixed/EventLog2026-11-02.txt"), "");
    writeFile(logFolder("mixed/eventlog2026-11-01.txt"), "");
    writeFile(logFolder("mixed/EVENTLOG2026-11-03.TXT"), "");
    // Must stay out of the list: the expected counts say 3, not 4.
    writeFile(logFolder("mixed/notes.txt"), "");
    QVERIFY(QDir(logs.path()).mkpath("days"));
    writeFile(logFolder("days/EventLog2024-03-01.txt"), Day1);
    writeFile(logFolder("days/EventLog2024-03-02.txt"), Day2);
    writeFile(logFolder("days/EventLog2024-03-03.txt"), Day3);
    // A folder whose name matches is listed, and cannot be read.
    QVERIFY(QDir(logs.path()).mkpath("broken/EventLog2024-03-02.txt"));
    // Readable files stand on both sides of the unreadable entry, so a load of all three shows
    // that the first day is kept and that the third is not reached.
    writeFile(logFolder("broken/EventLog2024-03-01.txt"), Day1);
    writeFile(logFolder("broken/EventLog2024-03-03.txt"), Day3);
}

void FileSelectTest::folderChoiceListsSortedIgnoringCase() {
    Dialog d;
    QString opened;
    whenModal<QFileDialog>([&](QFileDialog* picker) {
        QTRY_COMPARE(picker->windowTitle(), QStringLiteral("Browse for folder"));
        // Copied out and compared after the picker has closed. A QCOMPARE failing in here would
        // leave just the handler, with the picker still open.
        opened = picker->directory().absolutePath();
        picker->findChild<QLineEdit*>("fileNameEdit")->setText(logFolder("mixed"));
        static_cast<QDialog*>(picker)->accept();
    });
    d.form.SelectFolderBtn->click();
    waitForWork(d.form);
    // The picker starts in the default log folder while none was chosen.
    QCOMPARE(opened, QDir(data.path()).filePath("Orvane/Logs"));
    QCOMPARE(d.form.FolderPanel->text(), logFolder("mixed"));
    QCOMPARE(d.form.LastFolder(), logFolder("mixed"));
    QCOMPARE(entries(d.form.LocalFileList),
             QStringList(
                 {"eventlog2026-11-01.txt", "EventLog2026-11-02.txt", "EVENTLOG2026-11-03.TXT"}));
    QCOMPARE(d.form.statusText(), " Files Selected: 0 of 3");

    // A cancelled picker changes nothing, and opens at the last folder.
    d.form.LocalFileList->item(1)->setSelected(true);
    whenModal<QFileDialog>([&](QFileDialog* picker) {
        QTRY_COMPARE(picker->directory().absolutePath(), logFolder("mixed"));
        opened = picker->directory().absolutePath();
        picker->reject();
    });
    d.form.SelectFolderBtn->click();
    // Can be read straight after the click, which returns once the picker has been rejected.
    QCOMPARE(opened, logFolder("mixed"));
    QCOMPARE(d.form.FolderPanel->text(), logFolder("mixed"));
    // The selection made before the picker opened is still there, so the list was not filled
    // again.
    QCOMPARE(d.form.LocalFileList->selectedItems().size(), 1);
}

void FileSelectTest::selectionCountsFollowTheShownPage() {
    Dialog d;
    pickFolder(&d.form, logFolder("mixed"));
    QListWidget* list = d.form.LocalFileList;
    // The mouse events go to the viewport, which is the widget that receives them in an item view
    // and whose coordinates visualItemRect uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(d.form.statusText(), " Files Selected: 1 of 3");
    // Ctrl adds to the selection. A plain click would replace it and leave the count at 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(2)).center());
    QCOMPARE(d.form.statusText(), " Files Selected: 2 of 3");
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(d.form.statusText(), " Files Selected: 3 of 3");

    // The remote page's list is empty: no count. "Select All" there leaves
    // the local selection alone.
    d.form.PageControl1->setCurrentWidget(d.form.RemotePage);
    QCOMPARE(d.form.statusText(), QString());
    d.form.AllBtn->click();
    d.form.PageControl1->setCurrentWidget(d.form.LocalPage);
    QCOMPARE(d.form.statusText(), " Files Selected: 3 of 3");

    // Opening the dialog again shows the count of the page it opens on.
    list->clearSelection();
    d.form.hide();
    d.form.show();
    QCOMPARE(d.form.statusText(), " Files Selected: 0 of 3");
}

void FileSelectTest::buttonsStayCentred() {
    Dialog d;
    d.form.resize(641, 480);
    // Retried because the new size and the layout that follows from it may arrive with later
    // events.
    QTRY_COMPARE(d.form.Panel1->width(), 641);
    // Half the width less half the button, each rounded down: 641 / 2 = 320, 75 / 2 = 37, and 320
    // - 37 = 283. The neighbours sit 100 pixels to either side.
    QCOMPARE(d.form.OKBtn->x(), 283);
    QCOMPARE(d.form.AllBtn->x(), 183);
    QCOMPARE(d.form.CancelBtn->x(), 383);
    d.form.resize(900, 600);
    // 450 - 37 = 413. Here the order of rounding shows: (900 - 75) / 2 would give 412, while at
    // width 641 both ways give 283.
    QTRY_COMPARE(d.form.OKBtn->x(), 900 / 2 - 75 / 2);
}

void FileSelectTest::okWithNothingSelected() {
    Dialog d;
    pickFolder(&d.form, logFolder("days"));
    // Leftovers of an earlier load. OK empties the lines even though nothing is selected, but
    // leaves the file count at 4, and both are checked below.
    d.loaded.LoadedLines = linesOf(u"old");
    d.loaded.LoadedFileCount = 4;
    std::shared_ptr<QString> box = answerBox();
    d.form.OKBtn->click();
    QCOMPARE(*box, "No files selected");
    QVERIFY(d.form.isVisible());
    QVERIFY(d.loaded.LoadedLines.isEmpty());
    QCOMPARE(d.loaded.LoadedFileCount, 4);
}

void FileSelectTest::doubleClickLoadsThatEntry() {
    Dialog d;
    pickFolder(&d.form, logFolder("days"));
    QListWidget* list = d.form.LocalFileList;
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    // The load goes on after the double click has been handled, and the dialog closes when it is
    // done, hence the retry.
    QTRY_VERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    QCOMPARE(stringsOf(d.loaded.LoadedLines), dayLines(Day3));
    QCOMPARE(d.loaded.LoadedFileCount, 1);
}

void FileSelectTest::localLoadFailingOnItsSecondFile() {
    Dialog d;
    pickFolder(&d.form, logFolder("broken"));
    d.form.AllBtn->click();
    std::shared_ptr<QString> box = answerBox();
    d.form.OKBtn->click();
    waitForWork(d.form);
    // Compares the start of the message, up to the file name; what follows is the reason for the
    // failure, which is not pinned down here.
    QVERIFY2(box->startsWith("Cannot open file \"" + logFolder("broken/EventLog2024-03-02.txt") +
                             "\". "),
             qPrintable(*box));
    QVERIFY(d.form.isVisible());
    // The load stops at the second entry and keeps what it had: Day1's lines and a count of 1,
    // with nothing of Day3.
    QCOMPARE(stringsOf(d.loaded.LoadedLines), dayLines(Day1));
    QCOMPARE(d.loaded.LoadedFileCount, 1);
}

void FileSelectTest::remoteListAndFetch_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("trust");
    // trust has no effect on the http row, where no certificate question is expected.
    QTest::newRow("http") << "http" << false;
    QTest::newRow("https, certificate trusted") << "https" << true;
    QTest::newRow("https, certificate refused") << "https" << false;
}

void FileSelectTest::remoteListAndFetch() {
    QFETCH(QString, scheme);
    QFETCH(bool, trust);
    QTemporaryDir certificates;
    RemoteServer server;
    QStringList arguments{"--folder", logFolder("days")};
    if (scheme == "https") {
        QVERIFY(makeCertificate(certificates.path(), "server", "demo"));
        arguments << "--tls-cert" << certificates.filePath("server.crt") << "--tls-key"
                  << certificates.filePath("server.key");
    }
    QVERIFY2(server.start(arguments), qPrintable(server.error()));

    Dialog d;
    d.fillRemote(server.port(), scheme == "https" ? "https://127.0.0.1" : "127.0.0.1");
    QString question, details, error;
    if (scheme == "https") {
        // Set up for https alone; over http no question comes, and the handler would be left
        // waiting. The captured strings are filled while the request runs and checked after
        // waitForWork.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            details = box->informativeText();
            // Cancel is the default; refusing leads to the error box.
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
            // The error box follows the refusal, so its handler has to be in place before Cancel
            // is clicked below.
            if (!trust)
                whenModal<QMessageBox>([&](QMessageBox* next) {
                    error = next->text();
                    next->button(QMessageBox::Ok)->click();
                });
            for (QAbstractButton* button : box->buttons())
                if (button->text() == (trust ? "Trust" : "Cancel"))
                    button->click();
        });
    }
    d.form.RemoteGetBtn->click();
    waitForWork(d.form);
    if (scheme == "https") {
        QVERIFY2(question.contains("127.0.0.1"), qPrintable(question));
        // The fingerprint shown to the user must match the one taken from the certificate file the
        // server was started with.
        QVERIFY2(details.contains("SHA-256 fingerprint: " +
                                  opensslFingerprint(certificates.filePath("server.crt"))),
                 qPrintable(details));
    }
    if (scheme == "https" && !trust) {
        // A refused certificate is reported as a failed connection, and the list stays empty.
        QCOMPARE(error, "Could not connect to " + server.url("https"));
        QCOMPARE(d.form.RemoteFileList->count(), 0);
        return;
    }
    QCOMPARE(entries(d.form.RemoteFileList),
             QStringList(
                 {"EventLog2024-03-01.txt", "EventLog2024-03-02.txt", "EventLog2024-03-03.txt"}));
    QCOMPARE(d.form.statusText(), " Files Selected: 0 of 3");

    // Leaves out the middle file, so the result shows that just the selected files are fetched, in
    // list order: Day1 then Day3, 2 files.
    d.form.RemoteFileList->item(0)->setSelected(true);
    d.form.RemoteFileList->item(2)->setSelected(true);
    d.form.OKBtn->click();
    waitForWork(d.form);
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    QCOMPARE(stringsOf(d.loaded.LoadedLines), dayLines(Day1) + dayLines(Day3));
    QCOMPARE(d.loaded.LoadedFileCount, 2);
}

// The server withholds its answer for the second day alone. The list and the first file still
// arrive, so the cancel falls in the middle of a load.
void FileSelectTest::cancelDuringASlowFetch() {
    RemoteServer server;
    QVERIFY2(
        server.start({"--folder", logFolder("days"), "--faults-for", "2024-03-02", "--no-answer"}),
        qPrintable(server.error()));
    Dialog d;
    d.fillRemote(server.port());
    d.form.RemoteGetBtn->click();
    waitForWork(d.form);
    d.form.AllBtn->click();

    // The progress shows after half a second; cancel it there.
    QString shown;
    whenShown<QProgressDialog>(
        [&] {
            // Returns null until the dialog is visible and names the second file. Accepting it
            // earlier could cancel during the first file, which the server does answer.
            auto* progress = d.form.findChild<QProgressDialog*>("WorkProgress");
            return progress && progress->isVisible() &&
                           progress->labelText().contains("EventLog2024-03-02.txt")
                       ? progress
                       : nullptr;
        },
        [&](QProgressDialog* progress) {
            // The text is copied before the click, since cancelling ends the work this dialog
            // belongs to.
            shown = progress->windowTitle() + ": " + progress->labelText();
            // A small window of its own, which neither grows nor hides away.
            QVERIFY(!(progress->windowFlags() &
                      (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            progress->findChild<QPushButton*>()->click();
        });
    QElapsedTimer clock;
    clock.start();
    d.form.OKBtn->click();
    waitForWork(d.form);
    QVERIFY2(clock.elapsed() < 10000, "cancelled long before the idle time-out");
    QVERIFY2(shown.startsWith("Reading\u2026: Reading EventLog2024-03-02.txt (2 of 3)"),
             qPrintable(shown));
    // Like a failed load without a message: the dialog stays open; the
    // abandoned fetch delivers nothing.
    QVERIFY(d.form.isVisible());
    // 0 is QDialog::Rejected and also the value before any result is set, so it is the visibility
    // check above that shows the dialog was not closed.
    QCOMPARE(d.form.result(), 0);
    // The first file had been read by then, as "(2 of 3)" shows, yet none of it is delivered. A
    // local load that fails does keep its first file.
    QVERIFY(d.loaded.LoadedLines.isEmpty());
    QCOMPARE(d.loaded.LoadedFileCount, 0);
    QCOMPARE(d.form.statusText(), " Files Selected: 3 of 3");
    // The busy cursor must be taken back on this way out too.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void FileSelectTest::slowFolderListingCanBeCancelled() {
    Dialog d;
    // A folder on a share that does not answer: the listing never returns.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The listing runs outside the GUI thread, otherwise this loop would freeze the test. The flag
    // is therefore atomic, and shared so that it exists for as long as the listing may still read
    // it.
    d.form.setFolderListing([release](const QString&) {
        while (!*release)
            QThread::msleep(5);
        return QStringList{"EventLog2024-03-01.txt"};
    });
    d.form.showFolder(logFolder("days"));
    // showFolder returns while the listing is still running, and the folder name is shown without
    // waiting for it.
    QVERIFY(d.form.isWorking());
    QCOMPARE(d.form.FolderPanel->text(), logFolder("days"));

    // The window answers meanwhile; the progress shows after half a second.
    QProgressDialog* progress = nullptr;
    // The macro evaluates this again on each try, so progress is looked up until the dialog exists
    // and is visible, and keeps the pointer for the click below.
    QTRY_VERIFY((progress = d.form.findChild<QProgressDialog*>("WorkProgress")) &&
                progress->isVisible());
    QElapsedTimer clock;
    clock.start();
    progress->findChild<QPushButton*>()->click();
    // No events are processed between the click and this check, so the cancel has to end the work
    // at once, although the listing itself is still blocked.
    QVERIFY(!d.form.isWorking());
    QVERIFY2(clock.elapsed() < 1000, "the cancel waits for nothing");
    QCOMPARE(d.form.LocalFileList->count(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // The abandoned listing's late answer is dropped.
    *release = true;
    // Far longer than the listing's 5 ms poll, and events are processed meanwhile, so a late
    // answer would have had time to fill the list.
    QTest::qWait(100);
    QCOMPARE(d.form.LocalFileList->count(), 0);
}

void FileSelectTest::failedListLogsItsCause() {
    RemoteServer server;
    QVERIFY2(server.start({"--folder", logFolder("days"), "--status", "503"}),
             qPrintable(server.error()));
    QLoggingCategory::setFilterRules(QStringLiteral("tallyglass.remote=true"));
    // The message handler is a plain function pointer, so its lambda cannot capture anything; a
    // static can be used without capture. Being static it outlives the call, hence the clear().
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    Dialog d;
    d.fillRemote(server.port());
    QString detail;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        detail = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    d.form.RemoteGetBtn->click();
    waitForWork(d.form);
    // Handler and filter rules are put back before the checks, because a failing check returns at
    // once and would leave them in place for the tests that follow.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // The box keeps the short message; its details and the log name the cause.
    QVERIFY2(detail.contains("503"), qPrintable(detail));
    const QStringList failures = logged.filter("failed");
    QVERIFY2(failures.size() == 1 && failures[0].contains("503"), qPrintable(logged.join('\n')));
    // Looks for the password that fillRemote typed.
    QVERIFY2(!logged.join('\n').contains("secret"), "the password is never logged");
}

void FileSelectTest::fieldsWrittenOnCancelAndReadAtNextStart() {
    {
        // The inner block destroys the first dialog before the stored values are read and the
        // second one is built, as between two runs of the program.
        Dialog first;
        // First start: the defaults.
        QCOMPARE(first.form.IPEdit->text(), "127.0.0.1");
        QCOMPARE(first.form.PortEdit->text(), "8087");
        QCOMPARE(first.form.APIPath->text(), "api");
        QVERIFY(!first.form.RememberPW->isChecked());
        QCOMPARE(first.form.PWEdit->text(), QString());
        QCOMPARE(first.form.PWEdit->echoMode(), QLineEdit::Password);

        first.form.IPEdit->setText("10.1.2.3");
        first.form.PWEdit->setText("typed");
        pickFolder(&first.form, logFolder("days"));
        first.form.CancelBtn->click();
        QVERIFY(!first.form.isVisible());
    }
    const QVariantMap values = config.values();
    QCOMPARE(values["ServerIP"].toString(), "10.1.2.3");
    // RememberPW was left unchecked, so the typed password must not be stored.
    QCOMPARE(values["Password"].toString(), QString());
    QCOMPARE(values["LastFolder"].toString(), logFolder("days"));

    Dialog next;
    QCOMPARE(next.form.IPEdit->text(), "10.1.2.3");
    QCOMPARE(next.form.PWEdit->text(), QString());
    QCOMPARE(next.form.LastFolder(), logFolder("days"));
    // Not listed until a folder is chosen.
    QCOMPARE(next.form.FolderPanel->text(), QString());
}

void FileSelectTest::mainWindowTakesTheLoadFilteredOrNot() {
    Startup program;
    TMainForm& main = program.mainForm();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // The handler works inside the dialog's modal loop, where pickFolder sets up a further handler
    // for the picker. After OK the dialog closes when the load succeeds, which lets the click on
    // SelectFilesBtn return.
    auto selectAllOf = [&](const QString& folder) {
        whenModal<TFileSelectForm>([folder](TFileSelectForm* form) {
            pickFolder(form, folder);
            form->AllBtn->click();
            form->OKBtn->click();
        });
        main.SelectFilesBtn->click();
        waitForWork(main);
    };
    selectAllOf(logFolder("days"));
    // The three days together: 2 + 1 + 2 lines.
    QCOMPARE(main.EView->rowCount(), 5);
    QCOMPARE(main.table().FilterActive, false);
    // The keyboard goes on in the rows, not on "Select Files".
    QCOMPARE(main.focusWidget(), main.EView);

    // A filter set: the next load shows filtered at once.
    whenModal<QDialog>([](QDialog* filters) {
        // Set by property name, since the lookup asks for no more than a QWidget.
        filters->findChild<QWidget*>("IncludeStrings")->setProperty("plainText", "b");
        filters->findChild<QPushButton*>("OkBtn")->click();
    });
    main.SetFiltersBtn->click();
    waitForWork(main);
    // Day1's "b" and Day3's "b e". Day3's "Table|d" has a b in its middle field alone and is not
    // counted.
    QCOMPARE(main.EView->rowCount(), 2);

    // A load that fails on its second file, then Cancel: the rows stay.
    whenModal<TFileSelectForm>([&](TFileSelectForm* form) {
        pickFolder(form, logFolder("broken"));
        form->AllBtn->click();
        // The text is not needed; the call is there to close the error box, which would otherwise
        // block the load from finishing.
        answerBox();
        form->OKBtn->click();
        // The dialog stays open after the failure, so the handler waits for the load to end and
        // then cancels, which lets the main window go on.
        waitForWork(*form);
        form->CancelBtn->click();
    });
    main.SelectFilesBtn->click();
    waitForWork(main);
    // Had the failed load been taken, the filter would leave 1 row, since Day1 alone has a single
    // match.
    QCOMPARE(main.EView->rowCount(), 2);
    QCOMPARE(main.table().FilterActive, true);

    whenModal<TFileSelectForm>([](TFileSelectForm* form) {
        // No folder is picked here: the list still holds the "broken" folder of the step before,
        // where item 2 is the readable file with Day3. "Select All" was pressed then, so the
        // selection is cleared first.
        form->LocalFileList->clearSelection();
        form->LocalFileList->item(2)->setSelected(true);
        form->OKBtn->click();
    });
    main.SelectFilesBtn->click();
    waitForWork(main);
    QCOMPARE(main.table().FilterActive, true);
    // Of Day3's two lines the filter passes the second, "b e".
    QCOMPARE(main.EView->rowCount(), 1);
    QCOMPARE(main.table().row(0).Time, "2024-03-03 12:00:01");
}

void FileSelectTest::tabReachesEveryControlOfThePage_data() {
    // switchBy is a list of steps separated by spaces: a shortcut, "click" for the second tab, or
    // the object name of a control to focus. cycle gives the object names in Tab order.
    QTest::addColumn<QString>("switchBy");
    QTest::addColumn<QStringList>("cycle");
    const QStringList local = {"PageTabs", "SelectFolderBtn", "LocalFileList",
                               "AllBtn",   "OKBtn",           "CancelBtn"};
    const QStringList remote = {"PageTabs", "IPEdit",       "PortEdit",   "APIPath",
                                "PWEdit",   "RemoteGetBtn", "RememberPW", "RemoteFileList",
                                "AllBtn",   "OKBtn",        "CancelBtn"};
    QTest::newRow("local page as opened") << "" << local;
    QTest::newRow("remote page by Ctrl+Tab on the tabs") << "Ctrl+Tab" << remote;
    QTest::newRow("remote page by Ctrl+Tab on a button") << "OKBtn Ctrl+Tab" << remote;
    QTest::newRow("remote page by its tab") << "click" << remote;
    QTest::newRow("back by Ctrl+Shift+Tab") << "Ctrl+Tab LocalFileList Ctrl+Shift+Tab" << local;
}

// Tab and Shift+Tab go round every control of the page shown and the
// button row, in both directions, however the page was chosen.
void FileSelectTest::tabReachesEveryControlOfThePage() {
    QFETCH(QString, switchBy);
    QFETCH(QStringList, cycle);
    Dialog d;
    // QApplication::focusWidget() is null while no window of the program is active, and focused()
    // reads its result unchecked.
    QVERIFY(QTest::qWaitForWindowActive(&d.form));
    const auto focused = [] { return QApplication::focusWidget()->objectName(); };
    QCOMPARE(focused(), "PageTabs");
    // Skipping empty parts makes "" mean no steps at all, rather than one step with an empty name.
    for (const QString& step : switchBy.split(' ', Qt::SkipEmptyParts)) {
        if (step == "Ctrl+Tab")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        else if (step == "Ctrl+Shift+Tab")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
        else if (step == "click")
            QTest::mouseClick(d.form.PageControl1->tabBar(), Qt::LeftButton, {},
                              d.form.PageControl1->tabBar()->tabRect(1).center());
        else
            d.form.findChild<QWidget*>(step)->setFocus();
    }
    // Switching pages may leave the focus anywhere in the cycle, so the walk starts from where it
    // is. A control outside the cycle gives -1 and must stop the test before the index is used.
    const qsizetype from = cycle.indexOf(focused());
    QVERIFY2(from >= 0, qPrintable(focused()));
    QStringList forward, expected;
    for (qsizetype i = 1; i <= cycle.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focused();
        // One Tab per entry, so the last one must be back at the start. On the local page from
        // entry 0, the expected order is 1, 2, 3, 4, 5, 0.
        expected << cycle[(from + i) % cycle.size()];
    }
    QCOMPARE(forward, expected);
    QStringList backward;
    for (qsizetype i = 1; i <= cycle.size(); ++i) {
        // Qt reports Shift+Tab as the Backtab key with Shift held.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focused();
    }
    std::reverse(expected.begin(), expected.end());
    // Reversing 1, 2, 3, 4, 5, 0 gives 0, 5, 4, 3, 2, 1. Going back from entry 0 meets 5 first and
    // 0 last, so the first name moves to the end.
    QCOMPARE(backward, expected.mid(1) + expected.first(1));
}

void FileSelectTest::keysOnTheFocusedControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    // outcome is "closed", the text of the expected box, or else the end of the status text, such
    // as "3 of 3".
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Return on Select All") << "AllBtn" << int(Qt::Key_Return) << "3 of 3";
    QTest::newRow("Enter on OK with nothing selected")
        << "OKBtn" << int(Qt::Key_Enter) << "No files selected";
    QTest::newRow("Return on Cancel") << "CancelBtn" << int(Qt::Key_Return) << "closed";
    // No button is the default: Enter elsewhere presses none.
    QTest::newRow("Return in the list") << "LocalFileList" << int(Qt::Key_Return) << "0 of 3";
    QTest::newRow("Return in the IP edit") << "IPEdit" << int(Qt::Key_Return) << "0 of 3";
    QTest::newRow("Escape in the list") << "LocalFileList" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("Escape on OK") << "OKBtn" << int(Qt::Key_Escape) << "closed";
}

void FileSelectTest::keysOnTheFocusedControl() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    Dialog d;
    pickFolder(&d.form, logFolder("days"));
    d.form.activateWindow(); // back from the picker
    QVERIFY(QTest::qWaitForWindowActive(&d.form));
    // A control on a hidden page cannot take the focus, so its page has to be shown first.
    if (control == "IPEdit")
        d.form.PageControl1->setCurrentWidget(d.form.RemotePage);
    QWidget* focus = d.form.findChild<QWidget*>(control);
    focus->setFocus();
    QVERIFY(focus->hasFocus());
    // Only where a box comes, so no answer waits on into the next case.
    const std::shared_ptr<QString> box =
        outcome == "No files selected" ? answerBox() : std::make_shared<QString>();
    QTest::keyClick(focus, Qt::Key(key));
    if (outcome == "closed") {
        QVERIFY(!d.form.isVisible());
        QCOMPARE(d.form.result(), int(QDialog::Rejected));
    } else if (outcome == "No files selected") {
        // Retried because the box may be answered after keyClick has returned.
        QTRY_COMPARE(*box, outcome);
    } else {
        QVERIFY(d.form.isVisible());
        // The status text belongs to the page shown, and the remote list is empty and has none.
        // The local count of "0 of 3" proves that Return did not press "Select All".
        if (control == "IPEdit")
            d.form.PageControl1->setCurrentWidget(d.form.LocalPage);
        QCOMPARE(d.form.statusText(), " Files Selected: " + outcome);
    }
}

// Supplies main() with the QApplication that widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(FileSelectTest)
#include "FileSelectTest.moc"
