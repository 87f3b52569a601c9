#include "sources/FormBody.h"
#include "sources/ResponseText.h"
#include "sources/ResponseValues.h"
#include "sources/ServiceUrl.h"

#include <QTest>

namespace {

LineList linesOf(const QString& text) {
    return LineList::fromText(text);
}

} // namespace

// The texts that travel: the service address, the request body, and the
// response turned into lines and values.
class RemoteTextTest : public QObject {
    Q_OBJECT
private slots:
    void composesServiceUrl_data();
    void composesServiceUrl();
    void encodesFormBody_data();
    void encodesFormBody();
    void decodesResponse_data();
    void decodesResponse();
    void looksUpValues_data();
    void looksUpValues();
};

void RemoteTextTest::composesServiceUrl_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("first-start values") << "127.0.0.1"
                                        << "8087"
                                        << "api"
                                        << "http://127.0.0.1:8087/api";
    QTest::newRow("https keeps its scheme and port") << "https://logs.example"
                                                     << "8087"
                                                     << "api"
                                                     << "https://logs.example:8087/api";
    QTest::newRow("port 80 is left out, also for https") << "https://logs.example"
                                                         << "80"
                                                         << "api"
                                                         << "https://logs.example/api";
    QTest::newRow("http inside the host name counts as a scheme") << "myhttphost"
                                                                  << "8087"
                                                                  << "api"
                                                                  << "myhttphost:8087/api";
    QTest::newRow("a scheme in capitals gets a second one") << "HTTP://host"
                                                            << "8087"
                                                            << "api"
                                                            << "http://HTTP://host:8087/api";
    QTest::newRow("space before 80 is not 80") << "host"
                                               << " 80"
                                               << "api"
                                               << "http://host: 80/api";
    QTest::newRow("empty path ends in a slash") << "host"
                                                << "8087"
                                                << ""
                                                << "http://host:8087/";
}

void RemoteTextTest::composesServiceUrl() {
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, path);
    QFETCH(QString, url);
    QCOMPARE(serviceUrl(ip, port, path), url);
}

void RemoteTextTest::encodesFormBody_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("list request") << QStringList{"Command=LogsEvent", "Password=secret"}
                                  << QByteArray("Command=LogsEvent&Password=secret");
    QTest::newRow("day request") << QStringList{"Command=LogsEvent", "Password=pw",
                                                "Date=2024-03-01"}
                                 << QByteArray("Command=LogsEvent&Password=pw&Date=2024-03-01");
    QTest::newRow("space, ampersand and equals stay inside the value")
        << QStringList{"Password=a b&c=d"} << QByteArray("Password=a+b%26c%3Dd");
    QTest::newRow("leading space travels as +")
        << QStringList{"Password= pw"} << QByteArray("Password=+pw");
    QTest::newRow("the four kept marks and the rest escaped")
        << QStringList{"Password=*-._~!'()+/%"}
        << QByteArray("Password=*-._%7E%21%27%28%29%2B%2F%25");
    QTest::newRow("UTF-8 bytes in upper-case hex")
        << QStringList{QString::fromUtf8("Password=\u00e9\u20ac\U0001F600")}
        << QByteArray("Password=%C3%A9%E2%82%AC%F0%9F%98%80");
    QTest::newRow("lone surrogate becomes U+FFFD")
        << QStringList{QStringLiteral("Password=") + QChar(0xD800)}
        << QByteArray("Password=%EF%BF%BD");
    QTest::newRow("name ends at the first equals")
        << QStringList{"a b=c=d"} << QByteArray("a+b=c%3Dd");
}

void RemoteTextTest::encodesFormBody() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, body);
    QCOMPARE(encodeFormBody(fields), body);
}

void RemoteTextTest::decodesResponse_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("lines");

    const QByteArray utf8 = QString::fromUtf8("Result=Ok\r\nd\u00e9j\u00e0").toUtf8();
    const QStringList asUtf8{"Result=Ok", QString::fromUtf8("d\u00e9j\u00e0")};
    const QStringList asLatin1{"Result=Ok", QString::fromLatin1(QByteArray("d\xC3\xA9j\xC3\xA0"))};

    QTest::newRow("charset of the Content-Type")
        << QByteArray("text/plain; charset=utf-8") << utf8 << asUtf8;
    QTest::newRow("quoted charset, any case")
        << QByteArray("text/plain;CharSet=\"UTF-8\"") << utf8 << asUtf8;
    QTest::newRow("windows-1251 through the charset name")
        << QByteArray("text/plain; charset=windows-1251") << QByteArray("\xcf\xf0\xe8")
        << QStringList{QString::fromUtf8("\u041f\u0440\u0438")};
    QTest::newRow("text without charset reads as ISO-8859-1")
        << QByteArray("text/plain") << utf8 << asLatin1;
    QTest::newRow("XML without charset reads as us-ascii")
        << QByteArray("text/xml") << QByteArray("<a>x</a>") << QStringList{"<a>x</a>"};
    QTest::newRow("other type byte for byte")
        << QByteArray("application/octet-stream") << utf8 << asLatin1;
    QTest::newRow("no type byte for byte") << QByteArray() << utf8 << asLatin1;
    QTest::newRow("unknown charset byte for byte")
        << QByteArray("text/plain; charset=x-no-such-charset") << utf8 << asLatin1;
    QTest::newRow("charset of an HTML meta element")
        << QByteArray("text/html") << QByteArray("<meta charset=\"utf-8\">\n") + utf8
        << QStringList{"<meta charset=\"utf-8\">"} + asUtf8;
    QTest::newRow("charset inside http-equiv content")
        << QByteArray("text/html")
        << QByteArray("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n") +
               utf8
        << QStringList{"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"} +
               asUtf8;
    QTest::newRow("encoding of the XML declaration")
        << QByteArray("application/xml")
        << QByteArray("<?xml version=\"1.0\" encoding='UTF-8'?>\n") + utf8
        << QStringList{"<?xml version=\"1.0\" encoding='UTF-8'?>"} + asUtf8;
    QTest::newRow("the Content-Type wins over the document")
        << QByteArray("text/html; charset=iso-8859-1")
        << QByteArray("<meta charset=utf-8>\n") + utf8
        << QStringList{"<meta charset=utf-8>"} + asLatin1;
    QTest::newRow("CR LF, lone CR and lone LF; no empty last line")
        << QByteArray("text/plain") << QByteArray("a\r\nb\rc\nd\r\n")
        << QStringList{"a", "b", "c", "d"};
    QTest::newRow("CR CR LF leaves an empty line")
        << QByteArray("text/plain") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("NUL dropped, the rest kept")
        << QByteArray("text/plain") << QByteArray("Result=Ok\r\nha\0lf\r\nnext", 23)
        << QStringList{"Result=Ok", "half", "next"};
    QTest::newRow("empty body, no lines")
        << QByteArray("text/plain") << QByteArray() << QStringList{};
}

void RemoteTextTest::decodesResponse() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, lines);
    QCOMPARE(responseLines(contentType, body).toStringList(), lines);
}

void RemoteTextTest::looksUpValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("first line with the name wins") << "Result=Ok\r\nResult=Error"
                                                   << "Result"
                                                   << "Ok";
    QTest::newRow("name ignores ASCII case") << "RESULT=Ok"
                                             << "Result"
                                             << "Ok";
    QTest::newRow("value is not trimmed") << "Error= bad \r\n"
                                          << "Error"
                                          << " bad ";
    QTest::newRow("value keeps later equals") << "Error=a=b"
                                              << "Error"
                                              << "a=b";
    QTest::newRow("name must end at the first equals") << "Results=1\r\nResult =2\r\nResult=3"
                                                       << "Result"
                                                       << "3";
    QTest::newRow("missing name gives empty text") << "Files=2"
                                                   << "Date1"
                                                   << "";
    QTest::newRow("no case folding beyond ASCII")
        << QString::fromUtf8("\u00c9rror=x") << QString::fromUtf8("\u00e9rror") << "";
}

void RemoteTextTest::looksUpValues() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(responseValue(linesOf(text), name), value);
}

QTEST_GUILESS_MAIN(RemoteTextTest)
#include "RemoteTextTest.moc"
