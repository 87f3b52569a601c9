#include "RemoteServer.h"

#include "sources/RemoteEventFiles.h"
#include "tests/support/TextLines.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The dialog's remote page: fields, a list that keeps itself sorted without
// regard to case, and a log of what the operations did to the window.
class FakeRemotePage : public RemoteFilesUi {
public:
    QString ip = QStringLiteral("127.0.0.1"), port, path = QStringLiteral("api"),
            password = QStringLiteral("secret");
    QStringList names;
    QList<bool> selected;
    QStringList events;
    bool trustAnswer = true;

    QString ipAddressText() const override { return ip; }
    QString filePortText() const override { return port; }
    QString apiPathText() const override { return path; }
    QString apiPasswordText() const override { return password; }
    void clearRemoteFiles() override {
        names.clear();
        selected.clear();
    }
    void addRemoteFile(const QString& name) override {
        const auto at = std::upper_bound(names.begin(), names.end(), name,
                                         [](const QString& a, const QString& b) {
                                             return a.compare(b, Qt::CaseInsensitive) < 0;
                                         });
        selected.insert(at - names.begin(), false);
        names.insert(at, name);
    }
    int remoteFileCount() const override { return int(names.size()); }
    QString remoteFile(int index) const override { return names[index]; }
    bool isRemoteFileSelected(int index) const override { return selected[index]; }
    int remoteSelectedCount() const override { return int(selected.count(true)); }
    void setStatusText(const QString& text) override { events << "status:" + text; }
    void showBusyCursor() override { events << "busy"; }
    void showNormalCursor() override { events << "normal"; }
    void showError(const QString& message) override { events << "error:" + message; }
    void ShowSelectionCount() override { events << "count"; }
    bool trustCertificate(const HttpCertificate& certificate, bool changed) override {
        events << QStringLiteral("trust:%1:%2").arg(certificate.host).arg(changed);
        return trustAnswer;
    }

    void setFiles(const QStringList& entries, bool select) {
        clearRemoteFiles();
        for (const QString& name : entries)
            addRemoteFile(name);
        selected.fill(select);
    }
    QStringList errors() const {
        return events.filter(QRegularExpression("^error:")).replaceInStrings("error:", "");
    }
};

class MemoryTrust : public CertificateTrust {
public:
    QString text;
    QString readTrustedCertificates() override { return text; }
    void writeTrustedCertificates(const QString& t) override { text = t; }
};

const QByteArray Day1 = "2024-03-01 10:00:00 Login|a\r\n2024-03-01 10:00:01 Table|b\r\n";
const QByteArray Day2 = "2024-03-02 11:00:00 Account|c\n";
const QByteArray Day3 =
    "2024-03-03 12:00:00 Login|d\r\n2024-03-03 12:00:01 Login|e\r\n2024-03-03 12:00:02 Login|f";

struct Fixture {
    QTemporaryDir dir;
    FakeRemotePage page;
    LoadedEvents loaded;
    MemoryTrust trust;
    RemoteServer server;
    RemoteEventFiles remote{page, loaded, trust, idleOneSecond()};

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
        file.write(bytes);
    }
    // Serves the day files; an answer file makes every answer that text.
    bool start(QStringList arguments = {}, const QByteArray* answer = nullptr) {
        arguments << "--folder" << dir.path() << "--record" << path("requests.bin");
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
        page.port = QString::number(server.port());
        return true;
    }
    QList<QByteArray> requests() const { return recordedRequests(path("requests.bin")); }
};

QStringList dayLines(const QByteArray& text) {
    return stringsOf(linesOf(QString::fromUtf8(text)));
}

} // namespace

// Listing and fetching days through the dialog's page, against the
// LogsEvent server of tools/ on loopback.
class RemoteEventFilesTest : public QObject {
    Q_OBJECT
private slots:
    void checksFields_data();
    void checksFields();
    void blankFieldSendsNothing();
    void listsDays();
    void listsWhatTheAnswerSays_data();
    void listsWhatTheAnswerSays();
    void listFailsToConnect();
    void fetchesSelectedDays();
    void takesEachDayAnswer_data();
    void takesEachDayAnswer();
    void sendsTheDateOfTheEntry_data();
    void sendsTheDateOfTheEntry();
    void stopsAtFailingDay_data();
    void stopsAtFailingDay();
    void refusesEmptySelection();
    void refusesAnAnswerTooLarge();
    void asksToTrustCertificate_data();
    void asksToTrustCertificate();
};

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
    QTest::newRow("non-breaking space is not blank") << "host"
                                                     << "8087" << QString(QChar(0xA0)) << "";
}

void RemoteEventFilesTest::checksFields() {
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, message);
    Fixture f;
    f.page.ip = ip;
    f.page.port = port;
    f.page.path.clear(); // never checked
    f.page.password = password;
    QCOMPARE(f.remote.CheckRemoteFields(), message.isEmpty());
    QCOMPARE(f.page.errors(), message.isEmpty() ? QStringList() : QStringList{message});
}

void RemoteEventFilesTest::blankFieldSendsNothing() {
    Fixture f;
    QVERIFY(f.start());
    f.page.password = " ";
    f.page.setFiles({"EventLog2024-03-01.txt"}, true);
    f.remote.RemoteGetBtnClick();
    QCOMPARE(f.page.names, QStringList());
    QCOMPARE(f.page.events, (QStringList{"status:", "error:No API Password specified"}));

    f.page.setFiles({"EventLog2024-03-01.txt"}, true);
    f.loaded.LoadedLines = linesOf(u"old");
    f.loaded.LoadedFileCount = 7;
    QVERIFY(!f.remote.LoadRemoteFiles());
    QVERIFY(f.loaded.LoadedLines.isEmpty());
    QCOMPARE(f.loaded.LoadedFileCount, 7);
    QVERIFY(f.requests().isEmpty());
}

void RemoteEventFilesTest::listsDays() {
    Fixture f;
    QVERIFY(f.start());
    f.page.setFiles({"EventLog1999-01-01.txt"}, true);
    f.remote.RemoteGetBtnClick();
    QCOMPARE(f.page.names, (QStringList{"EventLog2024-03-01.txt", "EventLog2024-03-02.txt",
                                        "EventLog2024-03-03.txt"}));
    QCOMPARE(f.page.events, (QStringList{"status:", "status: Retrieving event log list ...", "busy",
                                         "normal", "count"}));
}

void RemoteEventFilesTest::listsWhatTheAnswerSays_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");

    QTest::newRow("Files 2 with only Date1")
        << QByteArray("Result=Ok\r\nFiles=2\r\nDate1=2024-03-01\r\n")
        << QStringList{"EventLog.txt", "EventLog2024-03-01.txt"} << "";
    QTest::newRow("the same date twice")
        << QByteArray("Result=Ok\nFiles=2\nDate1=2024-03-01\nDate2=2024-03-01")
        << QStringList{"EventLog2024-03-01.txt", "EventLog2024-03-01.txt"} << "";
    QTest::newRow("names in any case, any order")
        << QByteArray("DATE1=2024-03-05\rfiles=$1\rRESULT=Ok")
        << QStringList{"EventLog2024-03-05.txt"} << "";
    QTest::newRow("Files not an integer")
        << QByteArray("Result=Ok\r\nFiles=two\r\nDate1=2024-03-01\r\n") << QStringList{} << "";
    QTest::newRow("no Files line")
        << QByteArray("Result=Ok\r\nDate1=2024-03-01\r\n") << QStringList{} << "";
    QTest::newRow("the server's Error text")
        << QByteArray("Result=Error\r\nError=Service stopped\r\n") << QStringList{}
        << "Service stopped";
    QTest::newRow("OK in capitals is a failure")
        << QByteArray("Result=OK\r\nFiles=1\r\nDate1=2024-03-01\r\n") << QStringList{}
        << "The server reported a failure (Result: OK)";
    QTest::newRow("failure without Error text") << QByteArray("Result=Busy\r\n") << QStringList{}
                                                << "The server reported a failure (Result: Busy)";
    QTest::newRow("empty answer") << QByteArray() << QStringList{}
                                  << "The server reported a failure";
    // Beyond any real count: listing that many entries would hang the window.
    const QString malformed =
        "The server's list of days is malformed: it names more than 100000 days.";
    QTest::newRow("Files beyond any real count")
        << QByteArray("Result=Ok\r\nFiles=100001\r\nDate1=2024-03-01\r\n") << QStringList{}
        << malformed;
    QTest::newRow("Files near the integer limit")
        << QByteArray("Result=Ok\r\nFiles=2147483647\r\n") << QStringList{} << malformed;
}

void RemoteEventFilesTest::listsWhatTheAnswerSays() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    Fixture f;
    QVERIFY(f.start({}, &answer));
    f.remote.RemoteGetBtnClick();
    QCOMPARE(f.page.names, names);
    if (error.isEmpty()) {
        QCOMPARE(f.page.events.mid(2), (QStringList{"busy", "normal", "count"}));
    } else {
        QCOMPARE(f.page.events.mid(2),
                 (QStringList{"busy", "normal", "status:", "error:" + error}));
    }
}

void RemoteEventFilesTest::listFailsToConnect() {
    Fixture f;
    QVERIFY(f.start({"--status", "503"}));
    f.page.path = "logs";
    f.remote.RemoteGetBtnClick();
    QCOMPARE(f.page.names, QStringList());
    QCOMPARE(f.page.events.mid(2),
             (QStringList{"busy", "normal", "status:",
                          QStringLiteral("error:Could not connect to http://127.0.0.1:%1/logs")
                              .arg(f.server.port())}));

    // The wrong password is the server's own failure.
    f.server.stop();
    QVERIFY(f.start());
    f.page.password = "wrong";
    f.page.events.clear();
    f.remote.RemoteGetBtnClick();
    QCOMPARE(f.page.errors(), QStringList{"Invalid API password"});
}

void RemoteEventFilesTest::fetchesSelectedDays() {
    Fixture f;
    QVERIFY(f.start());
    f.remote.RemoteGetBtnClick();
    f.page.selected = {true, false, true};
    f.page.events.clear();

    QVERIFY(f.remote.LoadRemoteFiles());
    QCOMPARE(stringsOf(f.loaded.LoadedLines), dayLines(Day1 + Day3));
    QCOMPARE(f.loaded.LoadedFileCount, 2);
    // The status keeps the last day's text; the dialog closes.
    QCOMPARE(f.page.events,
             (QStringList{"busy", "status: Retrieving EventLog2024-03-01.txt ...",
                          "status: Retrieving EventLog2024-03-03.txt ...", "normal"}));
}

void RemoteEventFilesTest::takesEachDayAnswer_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");

    QTest::newRow("first line dropped, whatever it holds")
        << QStringList{} << QByteArray("2024-03-01 x|first\r\nResult=Ok\r\n2024-03-01 y|second")
        << QStringList{"Result=Ok", "2024-03-01 y|second"} << "";
    QTest::newRow("only the Result line")
        << QStringList{} << QByteArray("Result=Ok\r\n") << QStringList{} << "";
    QTest::newRow("chunked answer")
        << QStringList{"--chunked"}
        << QByteArray("Result=Ok\r\n2024-03-01 10:00:00 Login|long enough to cut")
        << QStringList{"2024-03-01 10:00:00 Login|long enough to cut"} << "";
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
    f.page.setFiles({"EventLog2024-03-01.txt"}, true);
    QCOMPARE(f.remote.LoadRemoteFiles(), error.isEmpty());
    QCOMPARE(stringsOf(f.loaded.LoadedLines), lines);
    QCOMPARE(f.loaded.LoadedFileCount, error.isEmpty() ? 1 : 0);
    QCOMPARE(f.page.errors(), error.isEmpty() ? QStringList() : QStringList{error});
}

void RemoteEventFilesTest::sendsTheDateOfTheEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("date");

    QTest::newRow("ten-character date") << "EventLog2024-03-01.txt" << QByteArray("2024-03-01");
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
    f.page.password = " a&b=c";
    f.page.setFiles({entry}, true);
    QVERIFY(f.remote.LoadRemoteFiles());
    const QList<QByteArray> requests = f.requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests[0].endsWith("\r\n\r\nCommand=LogsEvent&Password=+a%26b%3Dc&Date=" + date),
             requests[0].constData());
}

void RemoteEventFilesTest::stopsAtFailingDay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("the post fails") << QStringList{"--faults-for", "2024-03-02", "--close-early"}
                                    << "Could not connect to http://127.0.0.1:%1/api";
    QTest::newRow("no answer in time") << QStringList{"--faults-for", "2024-03-02", "--no-answer"}
                                       << "Could not connect to http://127.0.0.1:%1/api";
    QTest::newRow("the server reports a failure") << QStringList{} << "No event log for 2024-03-02";
}

void RemoteEventFilesTest::stopsAtFailingDay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    Fixture f;
    if (arguments.isEmpty())
        QVERIFY(QFile::remove(f.path("EventLog2024-03-02.txt")));
    QVERIFY(f.start(arguments));
    f.page.setFiles({"EventLog2024-03-01.txt", "EventLog2024-03-02.txt", "EventLog2024-03-03.txt"},
                    true);
    QVERIFY(!f.remote.LoadRemoteFiles());
    QCOMPARE(stringsOf(f.loaded.LoadedLines), dayLines(Day1));
    QCOMPARE(f.loaded.LoadedFileCount, 1);
    QCOMPARE(f.page.events.mid(f.page.events.size() - 3),
             (QStringList{"normal", "count", "error:" + error.arg(f.server.port())}));
    QCOMPARE(f.requests().size(), 2); // the third day is not asked for
}

void RemoteEventFilesTest::refusesEmptySelection() {
    Fixture f;
    f.page.setFiles({"EventLog2024-03-01.txt"}, false);
    f.loaded.LoadedLines = linesOf(u"old");
    f.loaded.LoadedFileCount = 4;
    QVERIFY(!f.remote.LoadRemoteFiles());
    QVERIFY(f.loaded.LoadedLines.isEmpty());
    QCOMPARE(f.loaded.LoadedFileCount, 4);
    QCOMPARE(f.page.events, QStringList{"error:No files selected"});
}

void RemoteEventFilesTest::refusesAnAnswerTooLarge() {
    Fixture f;
    QVERIFY(f.start());
    HttpOptions options = Fixture::idleOneSecond();
    options.maxAnswerBytes = 80; // the first day's answer fits, the third's does not
    RemoteEventFiles remote(f.page, f.loaded, f.trust, options);
    f.page.setFiles({"EventLog2024-03-01.txt", "EventLog2024-03-03.txt"}, true);
    QVERIFY(!remote.LoadRemoteFiles());
    QCOMPARE(stringsOf(f.loaded.LoadedLines), dayLines(Day1));
    QCOMPARE(f.loaded.LoadedFileCount, 1);
    QCOMPARE(f.page.errors(), QStringList{"The answer for 2024-03-03 is too large: more than 80 bytes."});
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
    f.page.ip = "https://127.0.0.1";
    f.page.trustAnswer = trusted;
    f.remote.RemoteGetBtnClick();

    // The question comes with the normal cursor, between the busy ones.
    QCOMPARE(f.page.events.mid(2, 4), (QStringList{"busy", "normal", "trust:127.0.0.1:0", "busy"}));
    QCOMPARE(f.page.names.size(), trusted ? 3 : 0);
    QCOMPARE(f.page.errors(),
             trusted ? QStringList()
                     : QStringList{QStringLiteral("Could not connect to https://127.0.0.1:%1/api")
                                       .arg(f.server.port())});
}

QTEST_GUILESS_MAIN(RemoteEventFilesTest)
#include "RemoteEventFilesTest.moc"
