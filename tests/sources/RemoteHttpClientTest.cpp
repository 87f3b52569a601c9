/*
 * Drives the client's Post over loopback and checks both ends: what the caller gets back and which
 * requests the server recorded. Tests build a Fixture, set its options, start its server with
 * switches if they need it and then make a client. Answers whose raw bytes or timing matter come
 * from CannedServer, which serves one connection from its own thread. The TLS tests look at the
 * fixture's trust text and report to tell whether a question was asked, what was stored and
 * whether a request got through. Slots ending in _data supply the rows for the slot of the same
 * name.
 */
#include "RemoteServer.h"

#include "sources/HttpClient.h"
#include "sources/ResponseText.h"
#include "tests/support/RecordingReport.h"
#include "tests/support/TextLines.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <thread>

#if defined(Q_OS_LINUX)
#include "tests/support/AddressSpaceLimit.h"
#endif

namespace {

// Holds the trust text in a public string, so a test can seed it before a post and compare it
// afterwards. Clients made from one fixture share it, and a write replaces the whole text.
class MemoryTrust : public CertificateTrust {
public:
    QString text;
    QString readTrustedCertificates() override { return text; }
    void writeTrustedCertificates(const QString& t) override { text = t; }
};

// Also keeps the certificates it was asked about, and can be cancelled
// while the question is open. For posts on the test's own thread.
class TrustReport : public RecordingReport {
public:
    QList<HttpCertificate> asked;
    // Setting this makes the question itself trigger the cancelling, so the cancel lands exactly
    // while the client waits for an answer.
    bool cancelWhenAsked = false;

    // Certificates are accepted unless a test says otherwise, so a test about refusal has to clear
    // trustAnswer first.
    TrustReport() { trustAnswer = true; }
    bool trustCertificate(const HttpCertificate& certificate, bool changed) override {
        // Recorded before the answer is worked out, so refused and cancelled questions count in
        // asked too.
        asked.append(certificate);
        if (cancelWhenAsked)
            cancel = true;
        // A question open when the work is cancelled answers no.
        return RecordingReport::trustCertificate(certificate, changed) && !cancelWhenAsked;
    }
};

// Fields are plain name=value text; the client does the form encoding. The password is the one the
// server accepts when it is started without --password.
const QStringList ListFields{"Command=LogsEvent", "Password=secret"};

// Keeps the blank line that ends the headers, hence the 4. Without a blank line indexOf gives -1
// and the result is just the first three bytes.
QByteArray head(const QByteArray& request) {
    return request.left(request.indexOf("\r\n\r\n") + 4);
}

// A folder of day files, a record file, a trust store and a report; the
// client is made on demand so a test can change its options first.
struct Fixture {
    // Declared first and so destroyed last: the server, which uses files in this folder, goes
    // before the folder does.
    QTemporaryDir dir;
    MemoryTrust trust;
    TrustReport report;
    HttpOptions options;
    RemoteServer server;

    Fixture() {
        options.connectTimeout = std::chrono::seconds(5);
        // Kept short because failsOnBadAnswers expects silent or broken connections to be given up
        // within four seconds.
        options.idleTimeout = std::chrono::seconds(1);
        // The single day file behind the expected Files=1 and Date1=2024-03-01. Its accented
        // letters are stored as UTF-8, so charset mistakes show up in the day's answer.
        QFile day(path("EventLog2024-03-01.txt"));
        if (day.open(QIODevice::WriteOnly))
            day.write(QString::fromUtf8("2024-03-01 10:00:00 Login|\u00e9l\u00e8ve\r\n").toUtf8());
    }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString record() const { return path("requests.bin"); }
    // Adds a test's own switches after the ones that point the server at this fixture's folder and
    // record file.
    QStringList serve(const QStringList& more) const {
        return QStringList{"--folder", dir.path(), "--record", record()} + more;
    }
    QList<QByteArray> requests() const { return recordedRequests(record()); }
    // Each call makes a new client, so cookies start empty while trusted certificates carry over
    // through the shared store.
    HttpClient client() { return HttpClient(trust, options); }
};

// Answers one request on loopback with fixed bytes, from a thread of its own,
// then gives the client up to holdMs to close first.
class CannedServer {
public:
    // Returns only once the thread has reported its port, so url() can be used straight away. The
    // promise lives on this stack frame and is captured by reference, which works because
    // port.get() waits for its value; answer and holdMs are copied because the thread outlives the
    // call.
    explicit CannedServer(const QByteArray& answer, int holdMs = 0) {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        thread_ = std::thread([answer, holdMs, &listening] {
            // Created inside the thread because Qt sockets belong to the thread that makes them.
            // The blocking waitFor calls below take the place of an event loop.
            QTcpServer server;
            if (!server.listen(QHostAddress::LocalHost)) {
                // Port 0 reports the failure and releases the constructor, which would otherwise
                // wait for ever.
                listening.set_value(0);
                return;
            }
            listening.set_value(server.serverPort());
            // The time limit lets the thread end, and the destructor's join return, even if no
            // client ever connects.
            if (!server.waitForNewConnection(10000))
                return;
            // The server is the socket's parent. Declared after it, this pointer deletes the
            // socket first, which takes it off the server's list of children, so it is not deleted
            // twice.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            // The whole request first: closing on unread bytes resets the connection.
            QByteArray request;
            while (!requestComplete(request) && socket->waitForReadyRead(10000))
                request += socket->readAll();
            socket->write(answer);
            // One wait may write just part of a large answer, so this repeats until the buffer is
            // empty. A client that hangs up early makes the wait fail and ends the loop.
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
            }
            // Holding the connection open shows the client silence instead of a close, so a test
            // can tell a refusal on the headers from one caused by the connection ending. The wait
            // stops early once the client leaves.
            if (holdMs > 0)
                socket->waitForDisconnected(holdMs);
            socket->disconnectFromHost();
            // The disconnect may have completed at once, and Qt does not allow waiting for it on
            // an unconnected socket.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(10000);
        });
        port_ = port.get();
    }
    // Destroying a thread that was not joined would terminate the process. If nothing was posted,
    // this can block for the ten seconds the thread waits for a connection.
    ~CannedServer() { thread_.join(); }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }

private:
    // Static, so the thread can call it without capturing the object, which is still being
    // constructed when the thread starts.
    static bool requestComplete(const QByteArray& request) {
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // Stays 0 without a Content-Length header, so the headers alone then complete the request.
        // With headEnd at 200 and a length of 33, the request is complete at 200 + 4 + 33 = 237
        // bytes.
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return on each line but the last; trimmed()
        // removes it before the number is read. The 15 is the length of "content-length:".
        for (const QByteArray& line : request.first(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        return request.size() >= headEnd + 4 + length;
    }

    std::thread thread_;
    quint16 port_ = 0;
};

// How an answer tells where its body ends.
enum class Framing { Length, Chunked, Closed };

// Builds the raw bytes of a successful answer. Closed adds no header about length, so the end of
// the connection is the sole sign that the body is over.
QByteArray cannedAnswer(const QByteArray& body, Framing framing) {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Connection: close\r\n";
    QByteArray payload = body;
    if (framing == Framing::Length) {
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    } else if (framing == Framing::Chunked) {
        head += "Transfer-Encoding: chunked\r\n";
        payload.clear();
        // Each chunk is its size in hex, the data and a line break. A body of 3145735 bytes
        // becomes 78 chunks marked 9c40 (40000) and a last one marked 6487 (25735).
        for (qsizetype at = 0; at < body.size(); at += 40000) {
            const QByteArray piece = body.mid(at, 40000);
            payload += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        // The zero-sized chunk ends the body; without it the client could not tell a finished
        // answer from one cut off.
        payload += "0\r\n\r\n";
    }
    return head + "\r\n" + payload;
}

// Every byte value, in no simple order.
QByteArray bodyOf(qsizetype size) {
    QByteArray body(size, Qt::Uninitialized);
    // 131 is odd, so the low byte runs through all 256 values in each stretch of 256. The shifted
    // term changes every 512 bytes, so neighbouring blocks differ: offset 0 holds 0 and offset 512
    // holds 1. Lost or shifted data therefore shows in a comparison.
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char((i * 131) ^ (i >> 9));
    return body;
}

} // namespace

// The HTTP client against the LogsEvent server of tools/ on loopback.
class RemoteHttpClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sendsExactRequest();
    void sendsCookiesBack_data();
    void sendsCookiesBack();
    void readsAnswers_data();
    void readsAnswers();
    void failsOnBadAnswers_data();
    void failsOnBadAnswers();
    void takesBodiesUpToTheLimit_data();
    void takesBodiesUpToTheLimit();
    void refusesAnnouncedLengthPastTheLimitAtOnce();
    void bodiesWithinLittleAddressSpace_data();
    void bodiesWithinLittleAddressSpace();
    void failsWithoutServer_data();
    void failsWithoutServer();
    void trustsCertificateOnce();
    void refusedCertificateSendsNothing_data();
    void refusedCertificateSendsNothing();
    void asksAgainWhenCertificateChanges_data();
    void asksAgainWhenCertificateChanges();
    void acceptsWhatTheSystemTrusts_data();
    void acceptsWhatTheSystemTrusts();
};

// Qt Test runs this before the other tests, so the variables are set before any client exists. A
// client that honoured them would post to port 9 instead of the test's server.
void RemoteHttpClientTest::initTestCase() {
    // A proxy from the environment must not be used.
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("https_proxy", "http://127.0.0.1:9");
    qputenv("ALL_PROXY", "http://127.0.0.1:9");
}

void RemoteHttpClientTest::sendsExactRequest() {
    Fixture f;
    const QString password = QString::fromUtf8(" p w&=\u00e9");
    QVERIFY2(f.server.start(f.serve({"--password", password})), qPrintable(f.server.error()));
    HttpClient client = f.client();

    const HttpResponse list =
        client.Post(f.server.url(), {"Command=LogsEvent", "Password=" + password});
    // The content type goes along with the bytes because the charset named in it decides how they
    // are decoded.
    QCOMPARE(stringsOf(responseLines(list.contentType, list.bodyBytes())),
             (QStringList{"Result=Ok", "Files=1", "Date1=2024-03-01"}));
    const HttpResponse day = client.Post(
        f.server.url(), {"Command=LogsEvent", "Password=" + password, "Date=2024-03-01"});
    QCOMPARE(
        stringsOf(responseLines(day.contentType, day.bodyBytes())),
        (QStringList{"Result=Ok", QString::fromUtf8("2024-03-01 10:00:00 Login|\u00e9l\u00e8ve")}));

    // The port is known only after the server has started, so the expected header is put together
    // here.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(f.server.port()) + "\r\n";
    // The form encoding of the password: spaces become +, & becomes %26, = becomes %3D and the
    // accented letter its two UTF-8 bytes, %C3%A9. The = between name and value stays as it is.
    const QByteArray listBody = "Command=LogsEvent&Password=+p+w%26%3D%C3%A9";
    const QByteArray dayBody = listBody + "&Date=2024-03-01";
    // Content-Length counts the encoded bytes: 43 for the list body and 59 with the date added.
    // Header order and spelling are part of what is compared.
    auto request = [&](const QByteArray& body) {
        return "POST /api HTTP/1.0\r\n"
               "Connection: keep-alive\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: " +
               QByteArray::number(body.size()) + "\r\n" + host +
               "Accept: text/html, */*\r\n"
               "User-Agent: Mozilla/5.0 (compatible; OV Server)\r\n"
               "\r\n" +
               body;
    };
    // Comparing the whole list also catches a repeated or additional request.
    QCOMPARE(f.requests(), (QList<QByteArray>{request(listBody), request(dayBody)}));
}

void RemoteHttpClientTest::sendsCookiesBack_data() {
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("sentBack");

    QTest::newRow("session cookie") << "Path=/" << true;
    QTest::newRow("cookie for the interface's path") << "Path=/api" << true;
    // The posts go to /api over plain http, so this row fails on the path alone and the next one
    // on Secure alone.
    QTest::newRow("cookie for another path") << "Path=/other" << false;
    QTest::newRow("secure cookie not over http") << "Path=/; Secure" << false;
}

void RemoteHttpClientTest::sendsCookiesBack() {
    QFETCH(QString, attributes);
    QFETCH(bool, sentBack);
    Fixture f;
    QVERIFY2(f.server.start(f.serve({"--cookie", "sid=a1b2", "--cookie-attributes", attributes})),
             qPrintable(f.server.error()));
    HttpClient client = f.client();

    // This post serves to collect the cookie; the second one shows whether it is sent back.
    client.Post(f.server.url(), ListFields);
    const HttpResponse second = client.Post(f.server.url(), ListFields);
    const QList<QByteArray> requests = f.requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(!requests[0].contains("Cookie"));
    // When sent, the cookie is the last header.
    QCOMPARE(head(requests[1]).endsWith("OV Server)\r\nCookie: sid=a1b2\r\n\r\n"), sentBack);
    // With --cookie the server says Result=Ok only to a request that brings the cookie, so the
    // answer confirms the recorded headers.
    QCOMPARE(second.bodyBytes().contains("Result=Ok"), sentBack);

    // Nothing outlives the client.
    HttpClient next = f.client();
    next.Post(f.server.url(), ListFields);
    QVERIFY(!f.requests().last().contains("Cookie"));
}

void RemoteHttpClientTest::readsAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("event");

    const QString event = QString::fromUtf8("2024-03-01 10:00:00 Login|\u00e9l\u00e8ve");
    QTest::newRow("chunked") << QStringList{"--chunked"} << event;
    QTest::newRow("charset windows-1252") << QStringList{"--charset", "windows-1252"} << event;
    // With no charset each byte becomes one character, so the two UTF-8 bytes of an accented
    // letter come out as two characters. Encoding to UTF-8 and reading that as Latin-1 builds the
    // same text.
    QTest::newRow("no charset reads UTF-8 as Latin-1")
        << QStringList{"--content-type", "text/plain"}
        << QString::fromLatin1(
               QString::fromUtf8("2024-03-01 10:00:00 Login|\u00e9l\u00e8ve").toUtf8());
    QTest::newRow("no Content-Type at all, chunked")
        << QStringList{"--content-type", "", "--chunked"}
        << QString::fromLatin1(
               QString::fromUtf8("2024-03-01 10:00:00 Login|\u00e9l\u00e8ve").toUtf8());
}

void RemoteHttpClientTest::readsAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, event);
    Fixture f;
    QVERIFY2(f.server.start(f.serve(arguments)), qPrintable(f.server.error()));
    const HttpResponse day =
        f.client().Post(f.server.url(), ListFields + QStringList{"Date=2024-03-01"});
    QCOMPARE(stringsOf(responseLines(day.contentType, day.bodyBytes())),
             (QStringList{"Result=Ok", event}));
}

void RemoteHttpClientTest::failsOnBadAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("cause"); // in the error's text

    QTest::newRow("status 500") << QStringList{"--status", "500"} << "500";
    QTest::newRow("status 404") << QStringList{"--status", "404"} << "404";
    QTest::newRow("status 304") << QStringList{"--status", "304"} << "304";
    QTest::newRow("redirect, not followed") << QStringList{"--redirect", "/elsewhere"} << "302";
    // Every string contains the empty one, so for this row and the next the test asks just for
    // some error text, not a particular cause.
    QTest::newRow("closed before the end") << QStringList{"--close-early"} << "";
    QTest::newRow("no answer") << QStringList{"--no-answer"} << "";
}

void RemoteHttpClientTest::failsOnBadAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, cause);
    Fixture f;
    QVERIFY2(f.server.start(f.serve(arguments)), qPrintable(f.server.error()));
    HttpClient client = f.client();
    QElapsedTimer timer;
    timer.start();
    try {
        client.Post(f.server.url(), ListFields);
        QFAIL("the bad answer was taken");
    } catch (const HttpError& e) {
        // The text is the cause shown in the error box's details.
        QVERIFY2(!e.text().isEmpty() && e.text().contains(cause), qPrintable(e.text()));
    }
    QVERIFY(timer.elapsed() < 4000);  // the idle time-out is one second
    QCOMPARE(f.requests().size(), 1); // sent once, never again
}

void RemoteHttpClientTest::takesBodiesUpToTheLimit_data() {
    // Passed as int and cast back to Framing in the test, which spares registering the enum with
    // Qt's meta-type system.
    QTest::addColumn<int>("framing");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits"); // else the limit is one byte short

    const std::pair<Framing, const char*> framings[] = {
        {Framing::Length, "Content-Length"},
        {Framing::Chunked, "chunked"},
        {Framing::Closed, "ended by closing"},
    };
    // Past the first block and past a mapping of its own.
    const std::pair<int, const char*> sizes[] = {{100, "100 bytes"}, {(3 << 20) + 7, "3 MiB"}};
    // Three framings, two sizes and two limits make twelve rows, so the limit is tested both where
    // the length is announced and where it shows only as data arrives.
    for (const auto& [framing, framingName] : framings)
        for (const auto& [size, sizeName] : sizes)
            for (const bool fits : {true, false})
                QTest::addRow("%s, %s, %s", framingName, sizeName,
                              fits ? "at the limit" : "one byte past it")
                    << int(framing) << size << fits;
}

void RemoteHttpClientTest::takesBodiesUpToTheLimit() {
    QFETCH(int, framing);
    QFETCH(int, size);
    QFETCH(bool, fits);
    const QByteArray body = bodyOf(size);
    CannedServer server(cannedAnswer(body, Framing(framing)));
    Fixture f;
    // A 100-byte body is taken with a limit of 100 and refused with 99: the limit itself still
    // fits.
    f.options.maxAnswerBytes = fits ? size : size - 1;
    HttpClient client = f.client();
    RecordingReport progress;
    if (!fits) {
        QVERIFY_THROWS_EXCEPTION(HttpAnswerTooLarge,
                                 client.Post(server.url(), ListFields, progress));
        return;
    }
    const HttpResponse answer = client.Post(server.url(), ListFields, progress);
    QCOMPARE(answer.body.size(), std::size_t(size));
    QVERIFY(answer.bodyBytes() == body);
    // Progress counts body bytes alone; the chunk sizes and line breaks of a chunked answer must
    // not add to it.
    QCOMPARE(progress.bytes(), qint64(size));
}

void RemoteHttpClientTest::refusesAnnouncedLengthPastTheLimitAtOnce() {
    // The head promises a gigabyte, and then nothing comes.
    CannedServer server("HTTP/1.0 200 OK\r\nContent-Length: 1000000000\r\n\r\n", 5000);
    Fixture f;
    // Longer than the two seconds allowed below and shorter than the server's five-second hold. A
    // client that waited for data would overrun the allowance, so passing means the announced
    // length alone led to the refusal.
    f.options.idleTimeout = std::chrono::seconds(3);
    f.options.maxAnswerBytes = 1 << 20;
    HttpClient client = f.client();
    RecordingReport progress;
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(HttpAnswerTooLarge, client.Post(server.url(), ListFields, progress));
    QVERIFY2(timer.elapsed() < 2000, "refused only once the idle time-out ran out");
    QCOMPARE(progress.bytes(), qint64(0));
}

void RemoteHttpClientTest::bodiesWithinLittleAddressSpace_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("body"); // empty: does not fit

    const QByteArray body = bodyOf(4 << 20);
    // Closing gives no length in advance, so the client has to cope with a 4 MiB body while the 1
    // GiB limit could never be reserved in the memory left.
    QTest::newRow("no room for the whole limit, the body still arrives")
        << cannedAnswer(body, Framing::Closed) << body;
    // 512 MiB is under the 1 GiB answer limit but over the 160 MiB of room, so the expected
    // failure is std::bad_alloc and not HttpAnswerTooLarge.
    QTest::newRow("a length announced past the memory left")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 536870912\r\n\r\nResult=Ok\r\n")
        << QByteArray();
}

void RemoteHttpClientTest::bodiesWithinLittleAddressSpace() {
#if !defined(Q_OS_LINUX) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs an address-space limit, under which AddressSanitizer cannot run");
#else
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, body);
    // Where the body does not fit, the rest of it never comes.
    CannedServer server(answer, body.isEmpty() ? 5000 : 0);
    Fixture f;
    f.options.maxAnswerBytes = qint64(1) << 30;
    HttpClient client = f.client();

    // Room for what the process holds now, a transfer and a little more.
    AddressSpaceLimit limit(std::size_t(160) << 20);
    // Skipping without a post would leave the server's thread waiting for a connection and hold up
    // its destructor, so one request is made first and its outcome ignored.
    if (!limit.isEnforced()) {
        limit.lift();
        try { // lets the server go
            client.Post(server.url(), ListFields);
        } catch (...) {
        }
        QSKIP("the address-space limit is not enforced here");
    }
    QByteArray received;
    bool outOfMemory = false;
    // Just the post and the copy of its body run under the limit. Results are kept in variables
    // and checked after lift(), since the checks may allocate memory themselves.
    try {
        const HttpResponse response = client.Post(server.url(), ListFields);
        received = response.bodyBytes().toByteArray();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const HttpError& e) {
        // The error text lands in received, so an unexpected HttpError fails the comparison below.
        received = e.what();
    }
    limit.lift();

    QCOMPARE(outOfMemory, body.isEmpty());
    QVERIFY(received == body);
#endif
}

void RemoteHttpClientTest::failsWithoutServer_data() {
    QTest::addColumn<QString>("url");

    // Listening briefly and closing again yields a port number on which nothing should answer.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    QTest::newRow("connection refused") << "http://127.0.0.1:" + port + "/api";
    // The .invalid domain is reserved and never resolves, so this does not depend on the network.
    QTest::newRow("unknown host") << "http://no-such-host.invalid:8087/api";
    QTest::newRow("port with a space") << "http://127.0.0.1: 80/api";
    QTest::newRow("another scheme") << "ftp://127.0.0.1:" + port + "/api";
    QTest::newRow("a scheme in capitals behind http://")
        << "http://HTTP://127.0.0.1:" + port + "/api";
}

// Each bad address has to surface as an HttpError with readable text; any other exception escapes
// and fails the test.
void RemoteHttpClientTest::failsWithoutServer() {
    QFETCH(QString, url);
    Fixture f;
    HttpClient client = f.client();
    try {
        client.Post(url, ListFields);
        QFAIL("posted without a server");
    } catch (const HttpError& e) {
        QVERIFY(!e.text().trimmed().isEmpty());
    }
}

void RemoteHttpClientTest::trustsCertificateOnce() {
    Fixture f;
    QVERIFY(makeCertificate(f.dir.path(), "server", "tallyglass test server"));
    QVERIFY2(f.server.start(
                 f.serve({"--tls-cert", f.path("server.crt"), "--tls-key", f.path("server.key")})),
             qPrintable(f.server.error()));
    HttpClient client = f.client();

    QVERIFY(client.Post(f.server.url("https"), ListFields, f.report)
                .bodyBytes()
                .startsWith("Result=Ok"));
    // The number after the colon is the changed flag, not a port: 0 means no earlier certificate
    // was known for this server.
    QCOMPARE(f.report.questions(), QStringList{"127.0.0.1:0"}); // not changed
    // Refers into the report's list, so it must not be used after another question has been
    // appended.
    const HttpCertificate& asked = f.report.asked[0];
    QCOMPARE(asked.port, f.server.port());
    QVERIFY2(asked.subject.contains("tallyglass test server"), qPrintable(asked.subject));
    QVERIFY2(asked.issuer.contains("tallyglass test server"), qPrintable(asked.issuer));
    QVERIFY(!asked.validFrom.isEmpty() && !asked.validUntil.isEmpty());
    QCOMPARE(asked.sha256Fingerprint, opensslFingerprint(f.path("server.crt")));
    // The store holds one line per server: address with port, fingerprint and key pin, separated
    // by spaces. The pin comes from the certificate the report was shown.
    QCOMPARE(f.trust.text, QStringLiteral("127.0.0.1:%1 %2 %3\n")
                               .arg(f.server.port())
                               .arg(asked.sha256Fingerprint, asked.publicKeyPin));

    // Trusted from then on, also by a client made later with the same store;
    // only the requests after trusting reached the server.
    client.Post(f.server.url("https"), ListFields, f.report);
    f.client().Post(f.server.url("https"), ListFields, f.report);
    QCOMPARE(f.report.asked.size(), 1);
    QCOMPARE(f.requests().size(), 3);
}

void RemoteHttpClientTest::refusedCertificateSendsNothing_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("refused") << false;
    QTest::newRow("cancelled while asked") << true;
}

void RemoteHttpClientTest::refusedCertificateSendsNothing() {
    QFETCH(bool, cancelled);
    Fixture f;
    QVERIFY(makeCertificate(f.dir.path(), "server", "refused"));
    QVERIFY2(f.server.start(
                 f.serve({"--tls-cert", f.path("server.crt"), "--tls-key", f.path("server.key")})),
             qPrintable(f.server.error()));
    HttpClient client = f.client();
    if (cancelled) {
        // The user cancelled the work while the question was open: no
        // failure to report.
        f.report.cancelWhenAsked = true;
        QVERIFY_THROWS_EXCEPTION(WorkCancelled,
                                 client.Post(f.server.url("https"), ListFields, f.report));
        QCOMPARE(f.report.asked.size(), 1);
    } else {
        // A refusal is not remembered, so the second post asks again and the count reaches two.
        f.report.trustAnswer = false;
        QVERIFY_THROWS_EXCEPTION(HttpError,
                                 client.Post(f.server.url("https"), ListFields, f.report));
        QVERIFY_THROWS_EXCEPTION(HttpError,
                                 client.Post(f.server.url("https"), ListFields, f.report));
        QCOMPARE(f.report.asked.size(), 2);
    }
    QCOMPARE(f.trust.text, QString());
    // The record file appears with the first recorded request, so its absence shows that the
    // password was never sent.
    QVERIFY(!QFile::exists(f.record()));
}

// A renewed certificate with the same key keeps its key pin but gets a new fingerprint. The second
// row shows that a matching key alone does not spare the user the question.
void RemoteHttpClientTest::asksAgainWhenCertificateChanges_data() {
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("new key") << false;
    QTest::newRow("same key, new certificate") << true;
}

void RemoteHttpClientTest::asksAgainWhenCertificateChanges() {
    QFETCH(bool, sameKey);
    Fixture f;
    QVERIFY(makeCertificate(f.dir.path(), "server", "first"));
    QVERIFY2(f.server.start(
                 f.serve({"--tls-cert", f.path("server.crt"), "--tls-key", f.path("server.key")})),
             qPrintable(f.server.error()));
    HttpClient client = f.client();
    client.Post(f.server.url("https"), ListFields, f.report);
    const QString firstTrust = f.trust.text;

    // The server reads its certificate anew for each connection.
    QVERIFY(makeCertificate(f.dir.path(), "server", "second", sameKey));
    f.report.trustAnswer = false;
    QVERIFY_THROWS_EXCEPTION(HttpError, client.Post(f.server.url("https"), ListFields, f.report));
    QCOMPARE(f.report.questions(), (QStringList{"127.0.0.1:0", "127.0.0.1:1"}));
    // Refusing the new certificate leaves the earlier entry in place, which is why the third
    // question is again marked as changed.
    QCOMPARE(f.trust.text, firstTrust);
    QCOMPARE(f.requests().size(), 1);

    f.report.trustAnswer = true;
    client.Post(f.server.url("https"), ListFields, f.report);
    QCOMPARE(f.report.questions(), (QStringList{"127.0.0.1:0", "127.0.0.1:1", "127.0.0.1:1"}));
    QVERIFY(f.trust.text.contains(opensslFingerprint(f.path("server.crt"))));
    // A single line break means the new entry took the old one's place instead of being added
    // after it.
    QCOMPARE(f.trust.text.count(QLatin1Char('\n')), 1);
    QCOMPARE(f.requests().size(), 2);
}

void RemoteHttpClientTest::acceptsWhatTheSystemTrusts_data() {
    QTest::addColumn<QString>("altName");
    QTest::addColumn<bool>("staleEntry");
    QTest::addColumn<bool>("asks");

    QTest::newRow("chain and address check out") << "IP:127.0.0.1" << false << false;
    QTest::newRow("another host's certificate") << "DNS:other.example" << false << true;
    QTest::newRow("replaces a certificate trusted before") << "IP:127.0.0.1" << true << false;
}

void RemoteHttpClientTest::acceptsWhatTheSystemTrusts() {
    QFETCH(QString, altName);
    QFETCH(bool, staleEntry);
    QFETCH(bool, asks);
    Fixture f;
    // The authority has to exist before the server's certificate, which is signed with it.
    QVERIFY(makeCertificate(f.dir.path(), "ca", "tallyglass test authority"));
    QVERIFY(makeCertificate(f.dir.path(), "server", "signed", false, f.path("ca"), altName));
    QVERIFY2(f.server.start(
                 f.serve({"--tls-cert", f.path("server.crt"), "--tls-key", f.path("server.key")})),
             qPrintable(f.server.error()));
    // Makes the test's own authority count as trusted. It has to be set before f.client() is
    // called below.
    f.options.caFile = f.path("ca.crt");
    // An entry in the store's own format for this very address, so the client finds it; the port
    // is known only after the start.
    const QString stale =
        QStringLiteral("127.0.0.1:%1 00:11 sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n")
            .arg(f.server.port());
    if (staleEntry)
        f.trust.text = stale;

    QVERIFY(f.client()
                .Post(f.server.url("https"), ListFields, f.report)
                .bodyBytes()
                .startsWith("Result=Ok"));
    QCOMPARE(f.report.asked.size(), asks ? 1 : 0);
    // After a question the accepted certificate is stored. Without one the store ends up empty,
    // which in the row with an old entry means that the entry was removed.
    QCOMPARE(f.trust.text.isEmpty(), !asks);
    QCOMPARE(f.requests().size(), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RemoteHttpClientTest)
#include "RemoteHttpClientTest.moc"
