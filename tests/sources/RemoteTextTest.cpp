/*
 * Checks the text sent to and received from a service: address building, form encoding, decoding
 * and storing a response, and looking up values in it. Most tests are tables: a _data() slot fills
 * the rows and its namesake runs once for each. Decoding is checked against lines written out by
 * hand and against decodeThenSplit(), a plain QString version of the same rules. The result of
 * responseLines() then serves as the reference for storedInPieces(), which feeds the same body to
 * a StoredResponse bit by bit.
 */
#include "platform/AnsiCodePage.h"
#include "sources/FormBody.h"
#include "sources/ResponseText.h"
#include "sources/ResponseValues.h"
#include "sources/ServiceUrl.h"
#include "tests/support/TextLines.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The reference: the whole body through the system's converter (byte for
// byte without a charset or with an unknown one), split with QString alone.
QStringList decodeThenSplit(const QByteArray& charset, const QByteArray& body) {
    QStringDecoder decoder(charset.constData());
    QString text = charset.isEmpty() || !decoder.isValid() ? QString::fromLatin1(body)
                                                           : QString(decoder.decode(body));
    // NULs go first, so that CR NUL LF counts as one CR LF. CR LF must be replaced before the lone
    // CR, or each pair would turn into two breaks.
    text.remove(QChar(0));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Drops one final break only: "a\n\n" still gives "a" and an empty line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Splitting an empty QString would give one empty string, not an empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Every byte value once, with line breaks and NULs among them.
QByteArray everyByte() {
    // A break follows each 16 values. The first group holds 0A and 0D itself, so it falls into
    // three lines: 00 to 09, 0B and 0C, 0E and 0F.
    QByteArray bytes("Result=Ok\r\n");
    for (int b = 0; b < 256; ++b) {
        bytes += char(b);
        if (b % 16 == 15)
            bytes += "\r\n";
    }
    return bytes;
}

// The lines of body taken in pieces of piece bytes, stored in blocks of
// blockBytes.
LineList storedInPieces(std::shared_ptr<ScratchFile>& scratch, const QByteArray& contentType,
                        const QByteArray& body, qsizetype piece, std::size_t blockBytes) {
    // An empty body calls neither start() nor take(), so lines() is then asked of a response that
    // never began.
    StoredResponse stored(scratch, blockBytes);
    if (!body.isEmpty())
        stored.start(contentType);
    // The last piece is whatever remains: 10 bytes in pieces of 3 arrive as 3, 3, 3 and 1.
    for (qsizetype at = 0; at < body.size(); at += piece)
        stored.take(body.constData() + at, std::size_t(std::min(piece, body.size() - at)));
    return stored.lines(contentType);
}

} // namespace

// The texts that travel: the service address, the request body, and the
// response turned into lines and values.
class RemoteTextTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds these slots through the meta-object and runs them in the order declared. A
    // table slot must be named exactly like its test plus _data, or the test runs without rows.
    void composesServiceUrl_data();
    void composesServiceUrl();
    void encodesFormBody_data();
    void encodesFormBody();
    void decodesResponse_data();
    void decodesResponse();
    void cutsSingleByteCharsetsInPlace_data();
    void cutsSingleByteCharsetsInPlace();
    void storesResponseAsItArrives_data();
    void storesResponseAsItArrives();
    void aFailedWriteEndsTheStore();
    void sharesOneTablePerCharset_data();
    void sharesOneTablePerCharset();
    void looksUpValues_data();
    void looksUpValues();
};

void RemoteTextTest::composesServiceUrl_data() {
    QTest::addColumn<QString>("ip");
    // The port is text, not a number, which is what lets a row below pass " 80".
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
    // Whether the port is left out hangs on its text alone; the scheme plays no part.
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
    // The slash after the port is written even when nothing follows it.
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
    // Each field is one "name=value" string; the fields are joined with & in list order.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("list request") << QStringList{"Command=LogsEvent", "Password=secret"}
                                  << QByteArray("Command=LogsEvent&Password=secret");
    QTest::newRow("day request") << QStringList{"Command=LogsEvent", "Password=pw",
                                                "Date=2024-03-01"}
                                 << QByteArray("Command=LogsEvent&Password=pw&Date=2024-03-01");
    // Only the first = separates name and value. In "a b&c=d" the space becomes +, & becomes %26
    // and the later = becomes %3D, so the receiver cannot take them for separators.
    QTest::newRow("space, ampersand and equals stay inside the value")
        << QStringList{"Password=a b&c=d"} << QByteArray("Password=a+b%26c%3Dd");
    QTest::newRow("leading space travels as +")
        << QStringList{"Password= pw"} << QByteArray("Password=+pw");
    // The marks * - . _ pass unchanged. A literal + has to become %2B because a bare + stands for
    // a space, and % becomes %25 because it begins an escape.
    QTest::newRow("the four kept marks and the rest escaped")
        << QStringList{"Password=*-._~!'()+/%"}
        << QByteArray("Password=*-._%7E%21%27%28%29%2B%2F%25");
    // The three characters take two, three and four UTF-8 bytes: C3 A9, E2 82 AC and F0 9F 98 80.
    // The last is a surrogate pair in the QString, so both halves must be encoded together.
    QTest::newRow("UTF-8 bytes in upper-case hex")
        << QStringList{QString::fromUtf8("Password=\u00e9\u20ac\U0001F600")}
        << QByteArray("Password=%C3%A9%E2%82%AC%F0%9F%98%80");
    QTest::newRow("lone surrogate becomes U+FFFD")
        << QStringList{QStringLiteral("Password=") + QChar(0xD800)}
        << QByteArray("Password=%EF%BF%BD");
    // The name is encoded as well: "a b" becomes a+b, and everything after the first =, "c=d", is
    // the value.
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

    // One body read in two ways. As UTF-8 its second line has 4 characters; byte for byte it has
    // 6, since C3 A9 and C3 A0 each become two. The rows tell by this which charset was used.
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
    // A charset name nobody knows is no error: the bytes are read as they are.
    QTest::newRow("unknown charset byte for byte")
        << QByteArray("text/plain; charset=x-no-such-charset") << utf8 << asLatin1;
    // The element that names the charset stays in the text and is expected as the first line.
    QTest::newRow("charset of an HTML meta element")
        << QByteArray("text/html") << QByteArray("<meta charset=\"utf-8\">\n") + utf8
        << QStringList{"<meta charset=\"utf-8\">"} + asUtf8;
    QTest::newRow("charset inside http-equiv content")
        << QByteArray("text/html")
        << QByteArray("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n") +
               utf8
        << QStringList{"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"} +
               asUtf8;
    // The encoding is in single quotes here, the version in double ones; both forms are valid in
    // XML.
    QTest::newRow("encoding of the XML declaration")
        << QByteArray("application/xml")
        << QByteArray("<?xml version=\"1.0\" encoding='UTF-8'?>\n") + utf8
        << QStringList{"<?xml version=\"1.0\" encoding='UTF-8'?>"} + asUtf8;
    // The document names utf-8, but the header's charset takes precedence, so the accented letters
    // come out as two characters each.
    QTest::newRow("the Content-Type wins over the document")
        << QByteArray("text/html; charset=iso-8859-1")
        << QByteArray("<meta charset=utf-8>\n") + utf8
        << QStringList{"<meta charset=utf-8>"} + asLatin1;
    QTest::newRow("CR LF, lone CR and lone LF; no empty last line")
        << QByteArray("text/plain") << QByteArray("a\r\nb\rc\nd\r\n")
        << QStringList{"a", "b", "c", "d"};
    // The first CR stands alone and ends "a"; the second forms a pair with the LF and ends an
    // empty line.
    QTest::newRow("CR CR LF leaves an empty line")
        << QByteArray("text/plain") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    // The size is given because QByteArray would otherwise stop at the first NUL. It counts 22
    // written bytes and the literal's closing NUL, which is dropped like the inner one.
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
    QCOMPARE(stringsOf(responseLines(contentType, body)), lines);
}

void RemoteTextTest::cutsSingleByteCharsetsInPlace_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("lines"); // empty: the reference decoding alone
    QTest::addColumn<bool>("inPlace");

    // Bytes 80, 84 and 93 become U+20AC, U+201E and U+201C. The five bytes without a character of
    // their own are expected as the control characters of the same number, such as 81 as U+0081,
    // and so are not lost.
    QTest::newRow("windows-1252: euro, low quote and the five undefined bytes")
        << QByteArray("text/plain; charset=windows-1252")
        << QByteArray("Result=Ok\r\n\x80 1,000\r\n\x84quoted\x93\r\n\x81\x8d\x8f\x90\x9d|")
        << QStringList{"Result=Ok", QString::fromUtf8("\u20ac 1,000"),
                       QString::fromUtf8("\u201equoted\u201c"),
                       QString::fromUtf8("\u0081\u008d\u008f\u0090\u009d|")}
        << true;
    // A server that sends a UTF-16 file's bytes under a single-byte charset:
    // every NUL goes, whatever byte it falls on, in lines long and short.
    // U+0080 becomes the byte 80, a euro sign in windows-1252.
    const QString utf16Text = QString(70, 'a') + QString::fromUtf8("\u00e9\u0100\u0080") +
                              QString(40, 'b') + "\r\nshort\r\n" + QString(33, 'c') +
                              QString::fromUtf8("\u0100") + QString(90, 'd');
    // Each character of utf16Text has exactly one zero byte, so one byte a character is left: 61
    // for an a, 01 for U+0100. CR and LF become neighbours only once the NUL between them is gone.
    QTest::newRow("windows-1252: UTF-16 bytes, the NULs dropped")
        << QByteArray("text/plain; charset=windows-1252") << "Result=Ok\r\n" + utf16Bytes(utf16Text)
        << QStringList() << true;
    // The extra x moves the first pair from offset 11 to 12, so the NULs fall on bytes of the
    // other parity.
    QTest::newRow("windows-1252: UTF-16 bytes from an odd byte on")
        << QByteArray("text/plain; charset=windows-1252")
        << "Result=Ok\r\nx" + utf16Bytes(utf16Text) << QStringList() << true;
    // These rows leave lines empty and rely on the reference alone. inPlace is false where one
    // byte does not stand for one distinct character, so the text cannot be kept in its original
    // bytes.
    const struct {
        const char* name;
        QByteArray contentType;
        bool inPlace;
    } everyByteRows[] = {
        {"windows-1252", "text/plain; charset=windows-1252", true},
        {"cp1252, another name of it", "text/plain; charset=cp1252", true},
        {"ISO-8859-1", "text/plain; charset=ISO-8859-1", true},
        {"l1, a name only the system's converter knows", "text/plain; charset=l1", true},
        {"ISO-8859-15, a table of its own", "text/plain; charset=iso-8859-15", true},
        {"windows-1251", "text/plain; charset=windows-1251", true},
        {"text without charset", "text/plain", true},
        {"byte-for-byte type", "application/octet-stream", true},
        {"unknown charset", "text/plain; charset=x-no-such-charset", true},
        {"us-ascii: bytes past 7F read alike, so decoded", "text/xml", false},
        {"UTF-8: decoded", "text/plain; charset=utf-8", false},
        {"UTF-16: two bytes a character, decoded", "text/plain; charset=utf-16le", false},
        {"Shift_JIS: one or two bytes a character, decoded", "text/plain; charset=Shift_JIS",
         false},
    };
    for (const auto& row : everyByteRows)
        QTest::addRow("every byte, %s", row.name)
            << row.contentType << everyByte() << QStringList() << row.inPlace;
}

void RemoteTextTest::cutsSingleByteCharsetsInPlace() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, lines);
    QFETCH(bool, inPlace);

    // The body is passed along because a document may name its charset inside. The reference gets
    // the same charset, so this test is about decoding and splitting; finding the charset is
    // covered by decodesResponse().
    const QByteArray charset = responseCharset(contentType, body);
    const LineList cut = responseLines(contentType, body);
    const QStringList reference = decodeThenSplit(charset, body);
    QCOMPARE(stringsOf(cut), reference);
    // Where a row spells out its lines, they check the reference itself too.
    if (!lines.isEmpty())
        QCOMPARE(reference, lines);

    // In place the text stays one byte a character, read through the
    // charset's table unless every byte of it reads as Latin-1. Decoded, a
    // line is held in bytes exactly when the ANSI code page holds it.
    QVERIFY(!cut.segments().empty());
    // The lists were just found not to be empty, so these loops do check something.
    if (inPlace) {
        for (const LineList::Segment& segment : cut.segments()) {
            // No line may be held as wide text. The table is compared by address; value_or()
            // expects null both for a Latin-1 charset, whose table pointer is null, and for one
            // without a table.
            QCOMPARE(segment.chunk->wideLines().wideCount(), 0);
            if (!charset.isEmpty())
                QCOMPARE(segment.chunk->byteTable(), charsetByteTable(charset).value_or(nullptr));
        }
    } else {
        for (int i = 0; i < cut.count(); ++i) {
            const LineText line = cut.line(i);
            // The ANSI code page differs between systems, so the expected form is worked out for
            // each line and cannot be written in the table.
            QCOMPARE(line.isBytes(), AnsiCodePage::encodeExactly(line.toString()).has_value());
        }
    }
}

void RemoteTextTest::storesResponseAsItArrives_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    const QByteArray plain = "text/plain";
    const QByteArray cp1252 = "text/plain; charset=windows-1252";
    const QByteArray utf8 = "text/plain; charset=utf-8";
    // The length comes from sizeof less the closing NUL, as the text contains NULs. LF CR counts
    // as two breaks, so an empty line lies between c and d, while CR NUL NUL LF after d is a
    // single break.
    static constexpr char breaks[] = "Result=Ok\r\na\r\nb\rc\n\rd\r\0\0\ne\r\0f\n\0\ng\r\r\n\0";
    QTest::newRow("breaks of every kind, NULs in them")
        << plain << QByteArray(breaks, sizeof breaks - 1);
    // The 40 bytes overrun blocks of 4, 5 and 7 several times. The whole body is 56 bytes, so with
    // blocks of 64 it fits into one.
    QTest::newRow("a line longer than a block")
        << plain << "Result=Ok\r\n" + QByteArray(40, 'x') + "\r\n" + QByteArray(3, 'y');
    // A CR at the end of a piece may still be followed by an LF in the next; here none comes, and
    // the break must count once.
    QTest::newRow("ends with a CR") << plain << QByteArray("Result=Ok\r\nlast\r");
    QTest::newRow("every byte, windows-1252") << cp1252 << everyByte();
    // With NULs dropped, these characters leave different numbers of bytes: U+0414 and U+20AC keep
    // both, U+0100 and U+0080 keep one. Lines and block ends therefore do not fall on even steps.
    const QString text = QString::fromUtf8("Result=Ok\r\n2024-03-01 10:00:00 Chat|\u00e9\u0414 "
                                           "\U0001F600\r\n\u20ac\n\r\u0100\u0080x");
    QTest::newRow("UTF-16 bytes under windows-1252, the NULs dropped")
        << cp1252 << "Result=Ok\r\n" + utf16Bytes(text);
    // Pieces of one byte split every character that is longer than that, so the decoder has to
    // carry its state from call to call.
    QTest::newRow("UTF-8, characters cut between pieces") << utf8 << text.toUtf8();
    // A lead byte before a break, a three-byte character missing its last byte, and a lead byte at
    // the very end. Each must read the same whether or not a piece ends in the middle of it.
    QTest::newRow("UTF-8, invalid bytes")
        << utf8 << QByteArray("Result=Ok\r\n\xC3\r\n\xE2\x82x\xF0");
    // The added byte is half a code unit that nothing completes.
    QTest::newRow("UTF-16 decoded, an odd last byte")
        << QByteArray("text/plain; charset=utf-16le") << utf16Bytes(text) + "!";
    // The charset a document names inside: known only once enough of it came.
    QTest::newRow("HTML naming its charset, longer than its head")
        << QByteArray("text/html") << "<meta charset=utf-8>\n" + text.repeated(40).toUtf8();
    // The body may end before enough has come to settle the charset, so it must then be settled
    // from what is there.
    QTest::newRow("HTML shorter than its head")
        << QByteArray("text/html") << "<meta charset=utf-8>\n" + text.toUtf8();
    // The encoding begins after 19 + 60 = 79 bytes, beyond even the largest block of 64, so the
    // declaration spans blocks at every size tried.
    QTest::newRow("XML declaration ending late")
        << QByteArray("application/xml")
        << "<?xml version=\"1.0\"" + QByteArray(60, ' ') + "encoding=\"utf-8\"?>\n" + text.toUtf8();
    // Without the closing ?> the text runs straight on. The row fixes no charset; it only asks
    // that storing agrees with responseLines().
    QTest::newRow("XML declaration never ended")
        << QByteArray("application/xml") << "<?xml encoding=\"utf-8\"\n" + text.toUtf8();
    QTest::newRow("empty body") << plain << QByteArray();
}

// Taken in pieces and stored a block at a time, cut at every place, a body
// gives the lines the whole one gives in memory, and leaves them in the file.
void RemoteTextTest::storesResponseAsItArrives() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    // Declared before scratch, so it is destroyed after it: the scratch file is let go before its
    // folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<ScratchFile> scratch;
    const auto scratchIn = [&] { return std::make_shared<ScratchFile>(dir.path()); };
    const QStringList whole = stringsOf(responseLines(contentType, body));
    // Four block sizes times three piece sizes give 12 runs a row. Blocks of 4, 5 and 7 bytes end
    // at different places in the same text, and so fall within characters and line breaks.
    for (const std::size_t blockBytes : {4, 5, 7, 64}) {
        // One more than the body's size delivers everything in a single call, and keeps the step
        // above zero when the body is empty.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), body.size() + 1}) {
            scratch = scratchIn();
            const LineList stored = storedInPieces(scratch, contentType, body, piece, blockBytes);
            QCOMPARE(stringsOf(stored), whole);
            // Equal text alone would not show where it is kept, so each segment must also report
            // that it is in the file. The empty body may have no segments to ask.
            for (const LineList::Segment& segment : stored.segments())
                QVERIFY(segment.chunk->isInFile());
        }
    }
}

// A write that fails while blocks are stored on another thread fails the
// store with the scratch file's message, whichever call meets it.
void RemoteTextTest::aFailedWriteEndsTheStore() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    auto scratch = std::make_shared<ScratchFile>(dir.path());
    // The body is 11 + 64 * 29 = 1867 bytes, far more than the 100 a file may grow to below.
    const QByteArray body =
        "Result=Ok\r\n" + QByteArray("2024-03-01 10:00:00 Login|a\r\n").repeated(64);
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error, which is
    // the case wanted here.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without special rights.
    limited.rlim_cur = 100;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    // Stays empty if nothing is thrown, and then fails the check at the end.
    QString error;
    try {
        // The store lives inside the call, so it is already destroyed when the handler runs and
        // the limit is lifted.
        storedInPieces(scratch, "text/plain", body, 7, 16);
    } catch (const PlatformError& e) {
        error = e.text();
    }
    // Limit and handler belong to the whole process and would hit later tests. They are put back
    // before the last check, because a failing QVERIFY2 returns at once.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY2(error.startsWith("Cannot keep the text fetched in"), qPrintable(error));
#else
    // Elsewhere the test is reported as skipped, not as passed.
    QSKIP("needs a file size limit to make writes fail");
#endif
}

void RemoteTextTest::sharesOneTablePerCharset_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("sameAs"); // empty: no table at all
    QTest::addColumn<bool>("latin1");

    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QByteArray("cp1252") << false;
    QTest::newRow("capitals") << QByteArray("WINDOWS-1252") << QByteArray("windows-1252") << false;
    QTest::newRow("ISO-8859-15") << QByteArray("ISO-8859-15") << QByteArray("latin9") << false;
    // Having a table and reading as Latin-1 go together here: the optional holds a value, and that
    // value is a null pointer.
    QTest::newRow("ISO-8859-1 reads as Latin-1")
        << QByteArray("ISO-8859-1") << QByteArray("latin1") << true;
    QTest::newRow("UTF-8 has none") << QByteArray("utf-8") << QByteArray() << false;
    QTest::newRow("us-ascii has none") << QByteArray("us-ascii") << QByteArray() << false;
    QTest::newRow("an unknown charset has none")
        << QByteArray("x-no-such-charset") << QByteArray() << false;
}

void RemoteTextTest::sharesOneTablePerCharset() {
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, sameAs);
    QFETCH(bool, latin1);

    // Three answers are possible: no value for a charset without a table, a null pointer for
    // Latin-1, and otherwise the address of a table.
    const std::optional<const ByteTable*> table = charsetByteTable(charset);
    QCOMPARE(table.has_value(), !sameAs.isEmpty());
    if (!table)
        return;
    // The value is read only after the return above has dealt with charsets that have none.
    QCOMPARE(*table == nullptr, latin1);
    // A filter compiles one query per table address: asked again, or by
    // another name of the same charset, it is the very same table.
    QCOMPARE(charsetByteTable(charset), table);
    QCOMPARE(charsetByteTable(sameAs), table);
    // The system's ANSI code page is the same table, where it is this one.
    const ByteTable* ansi = AnsiCodePage::singleByteTable();
    // Both pointers must be set before the contents are compared. Equal contents at two addresses
    // would fail, as a table must exist only once.
    if (ansi && *table && **table == *ansi)
        QCOMPARE(*table, ansi);
    if (charset.toLower() == "windows-1252" && ansi)
        QCOMPARE(*table, ansi);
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
    // Both spaces around the value survive; only the line break is gone.
    QTest::newRow("value is not trimmed") << "Error= bad \r\n"
                                          << "Error"
                                          << " bad ";
    QTest::newRow("value keeps later equals") << "Error=a=b"
                                              << "Error"
                                              << "a=b";
    // "Results" is longer than the name and "Result " ends in a space, so neither matches and the
    // third line supplies the 3.
    QTest::newRow("name must end at the first equals") << "Results=1\r\nResult =2\r\nResult=3"
                                                       << "Result"
                                                       << "3";
    // The result is empty text here, just as for a name with nothing after its equals sign, so a
    // caller cannot tell the two apart by it.
    QTest::newRow("missing name gives empty text") << "Files=2"
                                                   << "Date1"
                                                   << "";
    // U+00C9 and U+00E9 are the two cases of one letter, but only A to Z are matched without
    // regard to case, so the name is not found.
    QTest::newRow("no case folding beyond ASCII")
        << QString::fromUtf8("\u00c9rror=x") << QString::fromUtf8("\u00e9rror") << "";
}

void RemoteTextTest::looksUpValues() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(responseValue(linesOf(text), name), value);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(RemoteTextTest)
#include "RemoteTextTest.moc"
