// Start-up: the main window reads its settings as it is made, and the paths
// named on the command line open as a local selection would.
#include "app/Startup.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the folders on the way first; mkpath also succeeds when they exist, so several files can
// go into one folder. The file is flushed and closed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString errorOf(const std::function<void()>& action) {
    QString text;
    // The handler is set up before the action runs, because a modal box holds up its caller until
    // it is closed. Clicking OK lets the action go on; if no box was handled by the time it
    // returns, the text stays empty.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->windowTitle() + ": " + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    action();
    return text;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initializeApplication();
        writeFile(logs.filePath("month/EventLog2026-11-02.txt"), "2026-11-02 00:00:01|Login|b\r\n");
        // The lower-case name tests the sort: by character code "E" comes before "e", which would
        // put 11-02 ahead of 11-01, while ignoring case puts 11-01 first.
        writeFile(logs.filePath("month/eventlog2026-11-01.txt"), "2026-11-01 00:00:01|Login|a\r\n");
        writeFile(logs.filePath("month/notes.txt"), "not a log\r\n");
        // Named like a day, but a folder: passed over.
        QDir().mkpath(logs.filePath("month/EventLog2026-11-12.txt"));
        writeFile(logs.filePath("other/EventLog2026-10-31.txt"), "2026-10-31 23:59:59|Table|z\r\n");
        QDir().mkpath(logs.filePath("empty"));
    }
    // Runs before each test function and each data row, so settings left by one do not reach the
    // next.
    void init() { config.clear(); }

    void mainWindowReadsItsSettingsWhenMade();
    void pathsOpenInListOrder();
    void failuresAreShownAndLeaveTheWindowEmpty_data();
    void failuresAreShownAndLeaveTheWindowEmpty();
    void closingTheWindowDuringALoadEndsTheProgram();

private:
    ConfigFolder config;
    QTemporaryDir logs;
};

void StartupTest::mainWindowReadsItsSettingsWhenMade() {
    // The settings have to be in place before Startup is made, since the main form takes its size
    // from them during construction.
    config.write("MainWidth=800\nMainHeight=600\n");
    Startup program;
    QCOMPARE(program.mainForm().size(), QSize(800, 600));
    QVERIFY(!program.mainForm().isVisible());
    QCOMPARE(program.mainForm().table().FilterActive, false);
}

void StartupTest::pathsOpenInListOrder() {
    Startup program;
    program.show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check at the end depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&program.mainForm()));
    // Files of a folder and a file named alone, sorted as the list sorts,
    // letter case ignored.
    program.openPaths({logs.filePath("month"), logs.filePath("other/EventLog2026-10-31.txt")});
    waitForWork(program.mainForm());
    const EventTable& table = program.mainForm().table();
    QCOMPARE(stringsOf(table.EventLines),
             QStringList({"2026-10-31 23:59:59|Table|z", "2026-11-01 00:00:01|Login|a",
                          "2026-11-02 00:00:01|Login|b"}));
    QCOMPARE(program.mainForm().EView->rowCount(), 3);
    // Where a user goes on: the rows, from the first.
    QCOMPARE(program.mainForm().EView->selectedRow(), 0);
    QCOMPARE(QApplication::focusWidget(), program.mainForm().EView);
}

void StartupTest::failuresAreShownAndLeaveTheWindowEmpty_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("error");
    QTest::newRow("no event log in the folder")
        << QStringList{logs.filePath("empty")} << "tallyglass: No files selected";
    const QString missing = logs.filePath("month/EventLog2026-11-09.txt");
    // The folder holds two good logs, yet the test expects no lines at all: one file that cannot
    // be opened makes the whole selection fail.
    QTest::newRow("a file that cannot be opened")
        << QStringList{logs.filePath("month"), missing}
        << "tallyglass: Cannot open file \"" + missing + "\". No such file or directory";
}

void StartupTest::failuresAreShownAndLeaveTheWindowEmpty() {
    QFETCH(QStringList, paths);
    QFETCH(QString, error);
    Startup program;
    // The wait belongs inside the action, because the error may come up during the load, after
    // openPaths has returned.
    QCOMPARE(errorOf([&] {
                 program.openPaths(paths);
                 waitForWork(program.mainForm());
             }),
             error);
    QCOMPARE(program.mainForm().table().EventLines.count(), 0);
    QCOMPARE(program.mainForm().EView->rowCount(), 0);
}

void StartupTest::closingTheWindowDuringALoadEndsTheProgram() {
    // Big enough to be loading still when the window closes.
    QByteArray day;
    const QByteArray line = "2026-11-12 10:00:00|Table|" + QByteArray(200, 'x') + "\r\n";
    // The shift binds tighter than the comparison, so the limit is 64 MiB. A line is 26 + 200 + 2
    // = 228 bytes, which makes 294,338 lines.
    while (day.size() < 64 << 20)
        day += line;
    writeFile(logs.filePath("big/EventLog2026-11-12.txt"), day);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    const QString launcher = CLOSE_DURING_LOAD_LAUNCHER;
    // With a launcher set, that is the program started, and the test program's path becomes its
    // first argument.
    if (launcher.isEmpty())
        program.start(CLOSE_DURING_LOAD, {logs.filePath("big")});
    else
        program.start(launcher, {CLOSE_DURING_LOAD, logs.filePath("big")});
    QVERIFY(program.waitForStarted());
    QVERIFY(program.waitForFinished(60000));
    // This also proves the timing: had the load already ended, the child would have printed
    // "closing idle".
    QCOMPARE(program.readAllStandardOutput(), "closing while loading\n");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The window wrote its settings as it closed.
    QFile settings(config.file());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // This process makes no window in this test and init() cleared the settings, so the entry has
    // to come from the child.
    QVERIFY(settings.readAll().contains("MainWidth="));
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
