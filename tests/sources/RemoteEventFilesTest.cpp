/*
 * Checks the listing and fetching of event log days over HTTP and HTTPS. A fixture writes three
 * day files, starts a server on them or on one fixed answer, and points the connection at the port
 * the server got; list() and fetch() then go through RemoteEventFiles as a client would. The tests
 * compare the lines, the error and its detail, the progress reports and, where it matters, the
 * requests the server recorded. Failures come back in the result, with the days fetched before
 * them, while a cancel is thrown.
 */
#include "RemoteServer.h"

#include "sources/FollowedDay.h"
#include "sources/LocalEventFiles.h"
#include "sources/RemoteEventFiles.h"
#include "tests/support/RecordingReport.h"
#include "tests/support/TextLines.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Holds the trusted certificates as text in memory, so the tests leave no trust behind on disk.
// The text starts empty, and a new fixture therefore trusts no certificate yet.
class MemoryTrust : public CertificateTrust {
public:
    QString text;
    QString readTrustedCertificates() override { return text; }
    void writeTrustedCertificates(const QString& t) override { text = t; }
};

// The three days end differently: with CR LF, with LF alone and without a break. They have 58, 30
// and 85 bytes, and refusesAnAnswerTooLarge depends on the sizes of the first and third. Joining
// them in order gives the expected lines, because a day that is followed by another ends with a
// break.
const QByteArray Day1 = "2024-03-01 10:00:00 Login|a\r\n2024-03-01 10:00:01 Table|b\r\n";
const QByteArray Day2 = "2024-03-02 11:00:00 Account|c\n";
const QByteArray Day3 =
    "2024-03-03 12:00:00 Login|d\r\n2024-03-03 12:00:01 Login|e\r\n2024-03-03 12:00:02 Login|f";
const QStringList AllDays{"EventLog2024-03-01.txt", "EventLog2024-03-02.txt",
                          "EventLog2024-03-03.txt"};

struct Fixture {
    // The order of the members counts. They are destroyed in reverse, so the server goes before
    // the folder it serves, and trust is made before remote, which is given it.
    QTemporaryDir dir;
    MemoryTrust trust;
    RemoteServer server;
    RemoteConnection connection{"127.0.0.1", {}, "api", "secret"};
    RemoteEventFiles remote{trust, idleOneSecond()};
    RecordingReport report;

    // The short idle time lets the test of a server that gives no answer end after about a second.
    // A longer limit would hold up stopsAtFailingDay by as much.
    static HttpOptions idleOneSecond() {
        HttpOptions options;
        options.connectTimeout = std::chrono::seconds(5);
        options.idleTimeout = std::chrono::seconds(1);
        return options;
    }
    Fixture() {
        write("EventLog2024-03-01.txt", Day1);
        write("EventLog2024-03-02.txt", Day2);
        write("EventLog2024-03-03.txt", Day3);
    }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Serves the day files; an answer file makes every answer that text.
    bool start(QStringList arguments = {}, const QByteArray* answer = nullptr) {
        arguments << "--folder" << dir.path() << "--record" << path("requests.bin");
        // A null pointer means that the day files are served; a pointer to an empty array is still
        // an answer, an empty one. The block also closes the answer file, so its bytes are written
        // out before the server starts.
        if (answer) {
            QFile file(path("answer.bin"));
            if (!file.open(QIODevice::WriteOnly) || file.write(*answer) != answer->size())
                return false;
            arguments << "--answer" << file.fileName();
        }
        if (!server.start(arguments)) {
            qWarning("%s", qPrintable(server.error()));
            return false;
        }
        // The port is known once the server runs. A test that connects without a successful
        // start() has to set one itself, as listFailureNamesItsCause does.
        connection.port = QString::number(server.port());
        return true;
    }
    DayList list() { return remote.listDays(connection, report); }
    LoadResult fetch(const QStringList& entries) {
        return remote.LoadRemoteFiles(connection, entries, report);
    }
    QList<QByteArray> requests() const { return recordedRequests(path("requests.bin")); }
};

// Decodes as UTF-8, which suits the day constants because they are plain ASCII. Lines with other
// characters are written out by the tests that need them.
QStringList dayLines(const QByteArray& text) {
    return stringsOf(linesOf(QString::fromUtf8(text)));
}

} // namespace

// Listing and fetching days against the LogsEvent server of tools/ on
// loopback.
class RemoteEventFilesTest : public QObject {
    Q_OBJECT
private slots:
    void checksFields_data();
    void checksFields();
    void listsDays();
    void listsWhatTheAnswerSays_data();
    void listsWhatTheAnswerSays();
    void listsAHundredThousandDays();
    void listFailureNamesItsCause_data();
    void listFailureNamesItsCause();
    void fetchesSelectedDays();
    void daysGoToAFileNobodyElseSees();
    void daysThatCannotBeKeptAreAClearError_data();
    void daysThatCannotBeKeptAreAClearError();
    void aDayAskedAgainAddsWhatWasWritten();
    void takesEachDayAnswer_data();
    void takesEachDayAnswer();
    void servesADayAsTheLocalLoadReadsIt_data();
    void servesADayAsTheLocalLoadReadsIt();
    void sendsTheDateOfTheEntry_data();
    void sendsTheDateOfTheEntry();
    void stopsAtFailingDay_data();
    void stopsAtFailingDay();
    void cancelEndsTheFetch();
    void refusesAnAnswerTooLarge_data();
    void refusesAnAnswerTooLarge();
    void asksToTrustCertificate_data();
    void asksToTrustCertificate();
};

// The fields are checked in the order IP, port, password, and the first blank one gives the
// message: with all three blank it is the IP's. Spaces, tabs, line breaks and other control
// characters make a field blank; one visible character is enough to fill it.
void RemoteEventFilesTest::checksFields_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("all filled") << "host"
                                << "8087"
                                << "pw"
                                << "";
    QTest::newRow("IP blank") << ""
                              << ""
                              << ""
                              << "No IP specified";
    QTest::newRow("IP of spaces and controls") << " \t\x01"
                                               << "8087"
                                               << "pw"
                                               << "No IP specified";
    QTest::newRow("port blank") << "host"
                                << "  "
                                << "pw"
                                << "No File Port specified";
    QTest::newRow("password blank") << "host"
                                    << "8087"
                                    << "\r\n"
                                    << "No API Password specified";
    QTest::newRow("password with a leading space is not blank") << "host"
                                                                << "8087"
                                                                << " pw"
                                                                << "";
    // U+00A0 looks like a space but counts as content, so a trimming that removes all Unicode
    // spaces would fail this row.
    QTest::newRow("non-breaking space is not blank") << "host"
                                                     << "8087" << QString(QChar(0xA0)) << "";
}

void RemoteEventFilesTest::checksFields() {
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // The API path is never checked.
    QCOMPARE(CheckRemoteFields({ip, port, QString(), password}), message);
}

void RemoteEventFilesTest::listsDays() {
    Fixture f;
    QVERIFY(f.start());
    const DayList days = f.list();
    QCOMPARE(days.error, QString());
    QCOMPARE(days.entries, AllDays);
    QCOMPARE(f.report.statuses(), QStringList{" Retrieving event log list ..."});
}

void RemoteEventFilesTest::listsWhatTheAnswerSays_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");

    // Files decides how many days there are. Date2 is missing, so the second day has an empty date
    // and becomes EventLog.txt, which sorts before the other because '.' comes before '2'.
    QTest::newRow("Files 2 with only Date1")
        << QByteArray("Result=Ok\r\nFiles=2\r\nDate1=2024-03-01\r\n")
        << QStringList{"EventLog.txt", "EventLog2024-03-01.txt"} << "";
    // Both entries stay: the list is sorted but repeated dates are not merged.
    QTest::newRow("the same date twice")
        << QByteArray("Result=Ok\nFiles=2\nDate1=2024-03-01\nDate2=2024-03-01")
        << QStringList{"EventLog2024-03-01.txt", "EventLog2024-03-01.txt"} << "";
    // A lone CR ends a line here, and the count $1 is read as 1. Names are matched whatever their
    // case, and Result may come last.
    QTest::newRow("names in any case, any order")
        << QByteArray("DATE1=2024-03-05\rfiles=$1\rRESULT=Ok")
        << QStringList{"EventLog2024-03-05.txt"} << "";
    QTest::newRow("listed in the local list's order")
        << QByteArray("Result=Ok\r\nFiles=3\r\nDate1=2024-03-02\r\nDate2=2024-03-10\r\n"
                      "Date3=2024-03-01\r\n")
        << QStringList{"EventLog2024-03-01.txt", "EventLog2024-03-02.txt", "EventLog2024-03-10.txt"}
        << "";
    // Each name is matched whole: no leading zero, the first line of a name
    // counts, and numbers past Files name no day.
    QTest::newRow("the first line named exactly DateN")
        << QByteArray("Result=Ok\r\nFiles=2\r\nDate01=2024-01-01\r\nDate1 =2024-01-02\r\n"
                      "Date2=2024-03-02\r\nDate1=2024-03-01\r\nDate1=2024-09-09\r\n"
                      "Date3=2024-03-03\r\nDate20=2024-03-20\r\n")
        << QStringList{"EventLog2024-03-01.txt", "EventLog2024-03-02.txt"} << "";
    // A count that cannot be read gives an empty list without an error, just as a missing Files
    // line does in the next row.
    QTest::newRow("Files not an integer")
        << QByteArray("Result=Ok\r\nFiles=two\r\nDate1=2024-03-01\r\n") << QStringList{} << "";
    QTest::newRow("no Files line")
        << QByteArray("Result=Ok\r\nDate1=2024-03-01\r\n") << QStringList{} << "";
    QTest::newRow("the server's Error text")
        << QByteArray("Result=Error\r\nError=Service stopped\r\n") << QStringList{}
        << "Service stopped";
    // Unlike the names, the value is compared with its case: OK is not Ok. The message quotes the
    // value so that the cause can be seen.
    QTest::newRow("OK in capitals is a failure")
        << QByteArray("Result=OK\r\nFiles=1\r\nDate1=2024-03-01\r\n") << QStringList{}
        << "The server reported a failure (Result: OK)";
    QTest::newRow("failure without Error text") << QByteArray("Result=Busy\r\n") << QStringList{}
                                                << "The server reported a failure (Result: Busy)";
    // With no Result value to quote, the message leaves out the part in brackets.
    QTest::newRow("empty answer") << QByteArray() << QStringList{}
                                  << "The server reported a failure";
    // Beyond any real count: listing that many entries would hang the window.
    const QString malformed =
        "The server's list of days is malformed: it names more than 100000 days.";
    QTest::newRow("Files beyond any real count")
        << QByteArray("Result=Ok\r\nFiles=100001\r\nDate1=2024-03-01\r\n") << QStringList{}
        << malformed;
    // 2147483647 is the largest 32-bit signed integer. The count has to be refused before anything
    // is sized or looped by it, or this row would run out of memory or time.
    QTest::newRow("Files near the integer limit")
        << QByteArray("Result=Ok\r\nFiles=2147483647\r\n") << QStringList{} << malformed;
}

void RemoteEventFilesTest::listsWhatTheAnswerSays() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    Fixture f;
    QVERIFY(f.start({}, &answer));
    const DayList days = f.list();
    QCOMPARE(days.entries, names);
    QCOMPARE(days.error, error);
}

void RemoteEventFilesTest::listsAHundredThousandDays() {
    // The most days a list may name, each line in no particular order and
    // numbered against the order of the dates, so only a lookup by number
    // and the sort put them right.
    const int count = 100000;
    const QDate first(1800, 1, 1);
    // Higher numbers get earlier dates: number 100000 is 1800-01-01 and number 1 is 99999 days
    // later.
    auto dateOf = [&](int number) { return first.addDays(count - number).toString(Qt::ISODate); };
    QByteArray answer = "Result=Ok\r\nFiles=" + QByteArray::number(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
        // 7919 shares no factor with 100000, so the products reach each remainder once and no
        // number is missing or repeated. i = 0 gives Date1, i = 1 gives Date7920 and i = 13 gives
        // Date2948.
        const int number = 1 + int((qint64(i) * 7919) % count); // a permutation of 1..count
        answer += "Date" + QByteArray::number(number) + "=" + dateOf(number).toLatin1() + "\r\n";
    }
    QStringList expected;
    // Counting the numbers down walks the dates upwards, which is the sorted order: ISO dates of
    // four-digit years sort as text the way they sort as dates.
    for (int number = count; number >= 1; --number)
        expected << "EventLog" + dateOf(number) + ".txt";

    Fixture f;
    QVERIFY(f.start({}, &answer));
    QElapsedTimer clock;
    // Started after the answer is built and the server is up, so the time covers the request, the
    // reading of the answer and the sorting.
    clock.start();
    const DayList days = f.list();
    const qint64 ms = clock.elapsed();
    QCOMPARE(days.error, QString());
    QCOMPARE(days.entries.size(), count);
    QCOMPARE(days.entries.first(), QStringLiteral("EventLog1800-01-01.txt"));
    QCOMPARE(days.entries.last(),
             "EventLog" + first.addDays(count - 1).toString(Qt::ISODate) + ".txt");
    QCOMPARE(days.entries, expected);
    // A lookup per number would scan the lines 100000 times: minutes.
    QVERIFY2(ms < 20000, qPrintable(QStringLiteral("listing took %1 ms").arg(ms)));
}

void RemoteEventFilesTest::listFailureNamesItsCause_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause"); // in the detail; empty: only that it says more

    QTest::newRow("status 503") << "503"
                                << "503";
    QTest::newRow("connection refused") << "refused"
                                        << "";
}

void RemoteEventFilesTest::listFailureNamesItsCause() {
    QFETCH(QString, how);
    QFETCH(QString, cause);
    Fixture f;
    f.connection.path = "logs";
    if (how == "refused") {
        // Listening for a moment finds a port that was free, and closing the socket leaves nobody
        // behind it, so the connection is refused. The number must be read before close().
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        f.connection.port = QString::number(closed.serverPort());
        closed.close();
    } else {
        QVERIFY(f.start({"--status", how}));
    }
    const DayList days = f.list();
    QCOMPARE(days.entries, QStringList());
    // The message is fixed; the cause goes to the box's details.
    QCOMPARE(days.error, "Could not connect to http://127.0.0.1:" + f.connection.port + "/logs");
    QVERIFY2(!days.detail.trimmed().isEmpty() && days.detail != days.error,
             qPrintable(days.detail));
    // For the refused connection cause is empty, which any text contains; there the check above,
    // that the detail says more than the error, does the work.
    QVERIFY2(days.detail.contains(cause), qPrintable(days.detail));
}

void RemoteEventFilesTest::fetchesSelectedDays() {
    Fixture f;
    QVERIFY(f.start());
    const QStringList entries = f.list().entries;
    QCOMPARE(entries, AllDays);

    // A report of its own, because the fixture's already holds the status of the listing above.
    RecordingReport report;
    const LoadResult loaded =
        f.remote.LoadRemoteFiles(f.connection, {entries[0], entries[2]}, report);
    QCOMPARE(loaded.error, QString());
    // The day in between is left out. The items are compared unsorted and count within the
    // selection, 1/2 and 2/2, as the days are fetched one after the other.
    QCOMPARE(stringsOf(loaded.events.LoadedLines), dayLines(Day1 + Day3));
    QCOMPARE(loaded.events.LoadedFileCount, 2);
    QCOMPARE(report.statuses(), (QStringList{" Retrieving EventLog2024-03-01.txt ...",
                                             " Retrieving EventLog2024-03-03.txt ..."}));
    QCOMPARE(report.items(),
             (QStringList{"EventLog2024-03-01.txt 1/2", "EventLog2024-03-03.txt 2/2"}));
    // Every body byte is counted: each answer is "Result=Ok\r\n" and the day.
    QCOMPARE(report.bytes(), qint64(2 * 11 + Day1.size() + Day3.size()));

    // The wrong password is the server's own failure.
    f.connection.password = "wrong";
    QCOMPARE(f.fetch({entries[0]}).error, QStringLiteral("Invalid API password"));
    // Listing and fetching both pass on the server's own text, so a refused password reads the
    // same in either.
    QCOMPARE(f.list().error, QStringLiteral("Invalid API password"));
}

// The days' text stays in a file of the cache folder that never has a name
// there, so nothing is left behind however the process ends.
void RemoteEventFilesTest::daysGoToAFileNobodyElseSees() {
    Fixture f;
    QVERIFY(f.start());
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", f.path("cache").toLocal8Bit());
    const LoadResult loaded = f.fetch(AllDays);
    // Put back before the first check of the result, because a check that fails leaves the test at
    // once and the later tests would use this folder.
    qputenv("XDG_CACHE_HOME", savedCache);
    QCOMPARE(loaded.error, QString());
    QCOMPARE(stringsOf(loaded.events.LoadedLines), dayLines(Day1 + Day2 + Day3));
    // The lines compared above were read through these chunks, so being in a file costs none of
    // the text.
    for (const LineList::Segment& segment : loaded.events.LoadedLines.segments())
        QVERIFY(segment.chunk->isInFile());
    QVERIFY(QDir(f.path("cache/tallyglass")).exists());
    // The folder is looked at while loaded still holds the lines, so it is empty during use and
    // not just after a cleanup.
    QCOMPARE(QDir(f.path("cache/tallyglass")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void RemoteEventFilesTest::daysThatCannotBeKeptAreAClearError_data() {
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("the cache folder cannot be made") << false;
    QTest::newRow("the disk is full") << true;
}

// Nothing is shown half: the load fails with a message that says where.
void RemoteEventFilesTest::daysThatCannotBeKeptAreAClearError() {
    QFETCH(bool, diskFull);
    Fixture f;
    QVERIFY(f.start());
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // A folder under a file cannot be made.
    qputenv("XDG_CACHE_HOME", f.path(diskFull ? "cache" : "Day1/cache").toLocal8Bit());
    // For the first row this plain file stands where the cache path needs a folder. It is written
    // before the size limit below, which holds for every file this process writes.
    f.write("Day1", "a file");
    LoadResult loaded;
#ifdef Q_OS_UNIX
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Going over the limit sends SIGXFSZ, which ends the process by default. When it is ignored
    // the write fails with an error instead, and that error is what the test needs.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 16 bytes are fewer than the first day's 58, so the first day already fails to be stored.
    // Only the soft limit is lowered, which lets the process raise it again afterwards; in the
    // other row the limit stays as it was.
    limited.rlim_cur = diskFull ? 16 : saved.rlim_cur;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    loaded = f.fetch(AllDays);
    // Limit and handler are restored before any check can leave the test, since both belong to the
    // whole process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
#else
    if (diskFull)
        QSKIP("needs a file size limit to make writes fail");
    loaded = f.fetch(AllDays);
#endif
    qputenv("XDG_CACHE_HOME", savedCache);
    QVERIFY2(loaded.error.startsWith("Cannot keep the text fetched in"), qPrintable(loaded.error));
    QVERIFY(loaded.error.contains(diskFull ? "disk full" : "folder cannot be made"));
    QVERIFY(!loaded.detail.isEmpty());
    QCOMPARE(loaded.events.LoadedFileCount, 0);
}

// Day 3 is today's and still written: asked again, it adds the lines past
// those held; after a line of it changed, it is replaced from there.
void RemoteEventFilesTest::aDayAskedAgainAddsWhatWasWritten() {
    Fixture f;
    QVERIFY(f.start());
    LoadResult loaded = f.fetch(AllDays);
    QCOMPARE(loaded.error, QString());
    const QDate today(2024, 3, 3);
    // The loaded days are matched with the date given here, so the test does not depend on the day
    // it runs.
    FollowedDay day = todaysDay(loaded.events, today);
    QCOMPARE(day.entry(), AllDays[2]);
    const LineList held = loaded.events.LoadedLines;

    // The added text first completes the line that had no break, so "Login|f" becomes "Login|f
    // more", and then brings a new line.
    f.write("EventLog2024-03-03.txt", Day3 + " more\r\n2024-03-03 12:00:03 Login|g\r\n");
    LoadResult fetched = f.fetch({day.entry()});
    QCOMPARE(fetched.error, QString());
    // Six lines are held: two, one and three. Five are kept, the last is replaced by its longer
    // form and one is added, which makes seven.
    const FollowStep grew = day.take(held, fetched.events.LoadedLines);
    QVERIFY(grew.changed);
    QVERIFY(grew.reread.isEmpty());
    QCOMPARE(grew.keptLines, held.count() - 1); // the last line had no break yet
    QCOMPARE(stringsOf(grew.lines),
             dayLines(Day1 + Day2 + Day3 + " more\r\n2024-03-03 12:00:03 Login|g\r\n"));

    f.write("EventLog2024-03-03.txt", "2024-03-03 12:00:00 Login|d\r\nrewritten\r\n");
    fetched = f.fetch({day.entry()});
    // Takes the lines of the step before, not the ones first loaded. The first line of the day
    // still matches and the second does not, so the entry is named as reread and the day shrinks
    // from four lines to two.
    const FollowStep changed = day.take(grew.lines, fetched.events.LoadedLines);
    QCOMPARE(changed.reread, QStringList{AllDays[2]});
    QCOMPARE(stringsOf(changed.lines),
             dayLines(Day1 + Day2 + "2024-03-03 12:00:00 Login|d\r\nrewritten\r\n"));
}

void RemoteEventFilesTest::takesEachDayAnswer_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");

    // Result is found on the second line, yet it is the first line that is dropped. What counts is
    // the place, so an event line at the top is lost and the Result line is shown as text.
    QTest::newRow("first line dropped, whatever it holds")
        << QStringList{} << QByteArray("2024-03-01 x|first\r\nResult=Ok\r\n2024-03-01 y|second")
        << QStringList{"Result=Ok", "2024-03-01 y|second"} << "";
    // A day without events is a success: no lines, no error, and the test still expects one loaded
    // file.
    QTest::newRow("only the Result line")
        << QStringList{} << QByteArray("Result=Ok\r\n") << QStringList{} << "";
    QTest::newRow("chunked answer")
        << QStringList{"--chunked"}
        << QByteArray("Result=Ok\r\n2024-03-01 10:00:00 Login|long enough to cut")
        << QStringList{"2024-03-01 10:00:00 Login|long enough to cut"} << "";
    // The charset of the answer decides how it is read: 0x80 becomes U+20AC, 0x84 U+201E and 0x93
    // U+201C, and the undefined 0x81 becomes U+0081.
    QTest::newRow("windows-1252 answer")
        << QStringList{"--charset", "windows-1252"}
        << QByteArray("Result=Ok\r\n2024-03-01 10:00:00 Deposit|\x80 5 \x84ok\x93 \x81")
        << QStringList{QString::fromUtf8(
               "2024-03-01 10:00:00 Deposit|\u20ac 5 \u201eok\u201c \u0081")}
        << "";
    QTest::newRow("failure without Error text")
        << QStringList{} << QByteArray("Result=Failed\r\nevent") << QStringList{}
        << "The server reported a failure (Result: Failed)";
    QTest::newRow("empty answer") << QStringList{} << QByteArray() << QStringList{}
                                  << "The server reported a failure";
    // A 204 answer has no body in HTTP, so the text given here does not count and the message is
    // that of an empty answer.
    QTest::newRow("204 No Content")
        << QStringList{"--status", "204"} << QByteArray("Result=Ok\r\nx") << QStringList{}
        << "The server reported a failure";
    QTest::newRow("the server's Error text")
        << QStringList{} << QByteArray("Result=Error\r\nError=Day not kept") << QStringList{}
        << "Day not kept";
}

void RemoteEventFilesTest::takesEachDayAnswer() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    Fixture f;
    QVERIFY(f.start(arguments, &answer));
    const LoadResult loaded = f.fetch({"EventLog2024-03-01.txt"});
    QCOMPARE(loaded.error, error);
    QCOMPARE(stringsOf(loaded.events.LoadedLines), lines);
    QCOMPARE(loaded.events.LoadedFileCount, error.isEmpty() ? 1 : 0);
}

void RemoteEventFilesTest::servesADayAsTheLocalLoadReadsIt_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("remote"); // what the client shows

    // A Cyrillic name, letters Windows-1252 holds, and a character beyond the BMP.
    const QStringList asRead{
        QString::fromUtf8("2024-03-01 10:00:00 Login|\u0414\u043c\u0438\u0442\u0440\u0438\u0439 "
                          "\u00e9l\u00e8ve"),
        QString::fromUtf8("2024-03-01 10:00:01 Chat|\u20ac 5 \U0001F600")};
    const QString text = asRead.join("\r\n");
    // Windows-1252 answers put one "?" for each character it cannot hold.
    const QStringList inCp1252{
        QString::fromUtf8("2024-03-01 10:00:00 Login|??????? \u00e9l\u00e8ve"),
        QString::fromUtf8("2024-03-01 10:00:01 Chat|\u20ac 5 ?")};
    const QByteArray utf16le = "\xFF\xFE" + utf16Bytes(text);

    QTest::newRow("UTF-16 LE in UTF-8") << utf16le << "utf-8" << asRead << asRead;
    // The seven Cyrillic letters become seven question marks, but the emoji becomes one although
    // it takes two UTF-16 units: characters are replaced, not units. The accented letters and the
    // euro sign have bytes of their own and survive.
    QTest::newRow("UTF-16 LE in Windows-1252") << utf16le << "windows-1252" << asRead << inCp1252;
    QTest::newRow("UTF-16 BE in UTF-8")
        << "\xFE\xFF" + utf16Bytes(text, true) << "utf-8" << asRead << asRead;
    // The extra byte is half a unit. Server and local reader must both ignore it, or one of them
    // would show a character too many.
    QTest::newRow("UTF-16 LE, an odd last byte dropped") << utf16le + "!"
                                                         << "windows-1252" << asRead << inCp1252;
    QTest::newRow("UTF-8 with a mark in Windows-1252")
        << "\xEF\xBB\xBF" + text.toUtf8() << "windows-1252" << asRead << inCp1252;
    // Without a mark: Windows-1252, its undefined bytes kept by the reader and
    // replaced in a Windows-1252 answer.
    const QByteArray ansi = "2024-03-01 10:00:00 Deposit|\x80 5 \x84ok\x93 \x81\r\n";
    // 0x81 has no character in Windows-1252. The local reader keeps it as U+0081 and a UTF-8
    // answer can carry that, while the Windows-1252 answer has a question mark in its place.
    const QStringList ansiRead{
        QString::fromUtf8("2024-03-01 10:00:00 Deposit|\u20ac 5 \u201eok\u201c \u0081")};
    QTest::newRow("ANSI in UTF-8") << ansi << "utf-8" << ansiRead << ansiRead;
    QTest::newRow("ANSI in Windows-1252")
        << ansi << "windows-1252" << ansiRead
        << QStringList{QString::fromUtf8("2024-03-01 10:00:00 Deposit|\u20ac 5 \u201eok\u201c ?")};
    // A day of many blocks, stored while it arrives.
    QStringList longDay;
    // The times repeat after 3600 lines but the player number does not, so a lost, doubled or
    // moved line would show in the comparison.
    for (int i = 0; i < 40000; ++i)
        longDay << QStringLiteral("2024-03-01 10:%1:%2 Login|player %3 \u00e9l\u00e8ve")
                       .arg(i / 60 % 60, 2, 10, QChar('0'))
                       .arg(i % 60, 2, 10, QChar('0'))
                       .arg(i);
    QTest::newRow("a long UTF-16 LE day in Windows-1252")
        << "\xFF\xFE" + utf16Bytes(longDay.join("\r\n")) << "windows-1252" << longDay << longDay;
}

void RemoteEventFilesTest::servesADayAsTheLocalLoadReadsIt() {
    QFETCH(QByteArray, file);
    QFETCH(QString, charset);
    QFETCH(QStringList, local);
    QFETCH(QStringList, remote);
    Fixture f;
    f.write(AllDays[0], file);
    // The same file is first read locally, which proves the row's idea of its text before the
    // server's version is compared. Where the two columns differ, the answer's charset is the
    // reason.
    const LoadResult read = LocalEventFiles::LoadLocalFiles(f.dir.path(), {AllDays[0]});
    QCOMPARE(stringsOf(read.events.LoadedLines), local);
    QVERIFY(f.start({"--charset", charset}));
    const LoadResult loaded = f.fetch({AllDays[0]});
    QCOMPARE(loaded.error, QString());
    QCOMPARE(stringsOf(loaded.events.LoadedLines), remote);
}

void RemoteEventFilesTest::sendsTheDateOfTheEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("date");

    QTest::newRow("ten-character date") << "EventLog2024-03-01.txt" << QByteArray("2024-03-01");
    // The date is the ten characters behind the eight of EventLog, whatever they are. "2024-3-1"
    // has eight, so ".t" fills it up; EventLog.txt has just ".txt" left.
    QTest::newRow("short date takes part of .txt")
        << "EventLog2024-3-1.txt" << QByteArray("2024-3-1.t");
    QTest::newRow("no date") << "EventLog.txt" << QByteArray(".txt");
}

void RemoteEventFilesTest::sendsTheDateOfTheEntry() {
    QFETCH(QString, entry);
    QFETCH(QByteArray, date);
    Fixture f;
    const QByteArray answer = "Result=Ok";
    QVERIFY(f.start({}, &answer));
    // Characters that mean something in a form body: the space must travel as +, the & as %26 and
    // the = as %3D. Sent as it is, the & would end the password and start another field.
    f.connection.password = " a&b=c";
    QCOMPARE(f.fetch({entry}).error, QString());
    const QList<QByteArray> requests = f.requests();
    QCOMPARE(requests.size(), 1);
    // The empty line marks the end of the headers, so this pins the whole body: the fields, their
    // order and the date at its end.
    QVERIFY2(requests[0].endsWith("\r\n\r\nCommand=LogsEvent&Password=+a%26b%3Dc&Date=" + date),
             requests[0].constData());
}

void RemoteEventFilesTest::stopsAtFailingDay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("cause"); // in the detail, beside the day

    // The place marker takes the port, which is known once the server has started; the test fills
    // it in.
    const QString noConnection = "Could not connect to http://127.0.0.1:%1/api";
    // The faults are limited to the second day, so the first is fetched normally and the result
    // can show that its lines are kept.
    QTest::newRow("the post fails")
        << QStringList{"--faults-for", "2024-03-02", "--close-early"} << noConnection << "";
    QTest::newRow("no answer in time")
        << QStringList{"--faults-for", "2024-03-02", "--no-answer"} << noConnection << "";
    QTest::newRow("status 503") << QStringList{"--faults-for", "2024-03-02", "--status", "503"}
                                << noConnection << "503";
    QTest::newRow("the server reports a failure") << QStringList{} << "No event log for 2024-03-02"
                                                  << "";
}

void RemoteEventFilesTest::stopsAtFailingDay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, cause);
    Fixture f;
    // The row without arguments has no fault to ask for; the missing file makes the server itself
    // report the failure.
    if (arguments.isEmpty())
        QVERIFY(QFile::remove(f.path("EventLog2024-03-02.txt")));
    QVERIFY(f.start(arguments));
    const LoadResult loaded = f.fetch(AllDays);
    QCOMPARE(loaded.error, error.arg(f.server.port()));
    QVERIFY2(loaded.detail.contains("2024-03-02") && loaded.detail.contains(cause),
             qPrintable(loaded.detail));
    // The detail must go on behind the day and the colon. This is what tests the rows whose cause
    // is empty.
    QVERIFY2(loaded.detail.size() > QStringLiteral("2024-03-02: ").size(),
             qPrintable(loaded.detail));
    QCOMPARE(stringsOf(loaded.events.LoadedLines), dayLines(Day1));
    QCOMPARE(loaded.events.LoadedFileCount, 1);
    QCOMPARE(f.requests().size(), 2); // the third day is not asked for
}

void RemoteEventFilesTest::cancelEndsTheFetch() {
    // Cancels once the second day starts.
    class CancelAtSecond : public RecordingReport {
    public:
        void reading(const QString& name, int index, int count) override {
            // The index counts from zero, so 1 is the second day. The cancel is set before the
            // item is recorded, which is why that day still appears among the items.
            if (index == 1)
                cancel = true;
            RecordingReport::reading(name, index, count);
        }
    } report;
    Fixture f;
    QVERIFY(f.start());
    QVERIFY_THROWS_EXCEPTION(WorkCancelled,
                             f.remote.LoadRemoteFiles(f.connection, AllDays, report));
    QCOMPARE(report.items(),
             (QStringList{"EventLog2024-03-01.txt 1/3", "EventLog2024-03-02.txt 2/3"}));
    // Whether the second request went out before the cancel was noticed is left open; the third
    // must not have been sent.
    QVERIFY(f.requests().size() <= 2);
}

void RemoteEventFilesTest::refusesAnAnswerTooLarge_data() {
    QTest::addColumn<QStringList>("serverArguments");
    QTest::newRow("length announced") << QStringList();
    // Counted as it arrives, on its way to the scratch file.
    QTest::newRow("chunked, no length") << QStringList{"--chunked"};
}

void RemoteEventFilesTest::refusesAnAnswerTooLarge() {
    QFETCH(QStringList, serverArguments);
    Fixture f;
    QVERIFY(f.start(serverArguments));
    HttpOptions options = Fixture::idleOneSecond();
    // The Result line and its break add 11 bytes: the answers have 58 + 11 = 69 and 85 + 11 = 96
    // bytes, on either side of 80.
    options.maxAnswerBytes = 80; // the first day's answer fits, the third's does not
    RemoteEventFiles remote(f.trust, options);
    const LoadResult loaded =
        remote.LoadRemoteFiles(f.connection, {"EventLog2024-03-01.txt", "EventLog2024-03-03.txt"});
    QCOMPARE(stringsOf(loaded.events.LoadedLines), dayLines(Day1));
    QCOMPARE(loaded.events.LoadedFileCount, 1);
    QCOMPARE(loaded.error,
             QStringLiteral("The answer for 2024-03-03 is too large: more than 80 bytes."));
}

void RemoteEventFilesTest::asksToTrustCertificate_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("trusted") << true;
    QTest::newRow("refused") << false;
}

void RemoteEventFilesTest::asksToTrustCertificate() {
    QFETCH(bool, trusted);
    Fixture f;
    QVERIFY(makeCertificate(f.dir.path(), "server", "demo"));
    QVERIFY(f.start({"--tls-cert", f.path("server.crt"), "--tls-key", f.path("server.key")}));
    // The scheme in the IP field turns on TLS; the error text below shows the same scheme in the
    // address.
    f.connection.ip = "https://127.0.0.1";
    f.report.trustAnswer = trusted;
    const DayList days = f.list();

    // One question is asked in both rows, so the answer given in the report is what decides
    // between them.
    QCOMPARE(f.report.questions(), QStringList{"127.0.0.1:0"});
    QCOMPARE(days.entries, trusted ? AllDays : QStringList());
    // A refused certificate reads like any failed connection, with the address tried.
    QCOMPARE(
        days.error,
        trusted
            ? QString()
            : QStringLiteral("Could not connect to https://127.0.0.1:%1/api").arg(f.server.port()));
}

// An application object without a GUI is enough for the network classes used here. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RemoteEventFilesTest)
#include "RemoteEventFilesTest.moc"
