/*
 * Checks how event log files on disk become lines: the decoding of ANSI, UTF-8 and UTF-16 bytes,
 * the listing of a folder, and loads with their progress, errors and cancelling. The decoding
 * tests hand bytes to fileLines and compare the text and the way each line is held. The folder
 * tests write real files into a temporary folder, list them and load the names, so the order of
 * the list decides the order of the lines. A file that fails is told in the result, beside the
 * lines of the files before it; a cancel comes out as an exception.
 */
#include "sources/LocalEventFiles.h"
#include "events/EventLine.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "sources/EventLogFile.h"
#include "sources/LoadLimits.h"
#include "sources/Utf8.h"
#include "tests/support/RecordingReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_LINUX
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/TextLines.h"
#endif

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace {

// Replaces a file that exists, since WriteOnly truncates; loadsSelectedFiles relies on that to
// grow a file. A check that fails here returns from this helper alone, so the calling test runs on
// with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList decode(const QByteArray& bytes) {
    return stringsOf(fileLines(bytes));
}

// How each line is held: A bytes read through the ANSI code page, L bytes
// read as Latin-1, W a wide line (bytes beside its non-ASCII units).
QString storageOf(const LineList& lines) {
    QString forms;
    for (int i = 0; i < lines.count(); ++i) {
        const LineText line = lines.line(i);
        // isBytes is asked first because the table only tells two kinds of byte line apart. A euro
        // line, a Cyrillic line and a plain one from the same file give AWA.
        forms += !line.isBytes() ? 'W' : line.byteTable() ? 'A' : 'L';
    }
    return forms;
}

struct Fixture {
    // Removed with its contents when the fixture goes out of scope, so a test begins with an empty
    // folder.
    QTemporaryDir dir;

    QString folder() const { return dir.path(); }
    QString path(const QString& name) const { return dir.path() + '/' + name; }
    LoadResult load(const QStringList& names, WorkProgress& progress = WorkProgress::none()) const {
        return LocalEventFiles::LoadLocalFiles(folder(), names, progress);
    }
};

// Loads on a thread of its own and tells whether it ended within limit. A
// reader left blocked on a pipe gets a writer that goes away at once, so the
// test fails instead of hanging.
LoadResult loadWithin(const Fixture& f, const QStringList& names, std::chrono::milliseconds limit,
                      bool& inTime) {
    // The thread may use f by reference because load.get() below waits for it before this function
    // returns. The async policy matters: a deferred load would not start until get(), and wait_for
    // would not report it as ready.
    std::future<LoadResult> load =
        std::async(std::launch::async, [&f, names] { return f.load(names); });
    inTime = load.wait_for(limit) == std::future_status::ready;
#ifdef Q_OS_UNIX
    if (!inTime) {
        for (const QString& name : names) {
            const QByteArray native = QFile::encodeName(f.path(name));
            struct stat st;
            if (::stat(native.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                // O_RDWR makes this process a writer as well, which lets a reader blocked in
                // open() go on, and O_NONBLOCK keeps this call from waiting itself. Closing at
                // once takes the writer away, so the reader meets the end of the data.
                const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
#endif
    // Rethrows what the load threw, if anything. A reader still blocked on a pipe would keep this
    // call waiting, which is why the pipes are released first.
    return load.get();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with the same name plus _data
// is called first to fill the table, and the test then runs once for each row.
class LocalEventFilesTest : public QObject {
    Q_OBJECT
private slots:
    void decodesBytes_data();
    void decodesBytes();
    void holdsLinesInBytesWhereTheyFit_data();
    void holdsLinesInBytesWhereTheyFit();
    void decodesUtf8Leniently_data();
    void decodesUtf8Leniently();
    void listsMatchingEntriesSorted();
    void addsNoSecondDelimiter();
    void findsInitialFolder();
    void loadsSelectedFiles();
    void loadsDroppedPaths();
    void stopsAtFileThatCannotBeOpened_data();
    void stopsAtFileThatCannotBeOpened();
    void refusesFileOf2GiB();
    void readsManyFilesInOrder();
    void holdsWideTextOfManyMegabytes();
    void cancelEndsTheLoad_data();
    void cancelEndsTheLoad();
    void runningOutOfMemoryIsAClearError();
};

// A mark at the start picks UTF-8 or UTF-16; without one the bytes are read as ANSI. A break ends
// a line rather than opening the next, so an empty file gives no line and "x\r\n" gives one.
void LocalEventFilesTest::decodesBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QString mixed = QString::fromUtf8("a\u20ac\r\nb\u00fc\n");
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("only the UTF-8 mark") << QByteArray("\xEF\xBB\xBF") << QStringList{};
    QTest::newRow("only the UTF-16 mark") << QByteArray("\xFF\xFE") << QStringList{};
    QTest::newRow("ANSI with CR LF") << QByteArray("x\r\ny\r\n") << QStringList{"x", "y"};
    // Byte 0x80 becomes U+20AC and 0x93 becomes U+201C. The five bytes the code page leaves
    // undefined come out as the control characters of the same number, so 0x81 gives U+0081 and no
    // byte is lost.
    QTest::newRow("ANSI bytes of Windows-1252")
        << QByteArray("\x80 \x93q\x94 \xE9 \x81\x8D\x8F\x90\x9D")
        << QStringList{
               QString::fromUtf16(u"\u20ac \u201cq\u201d \u00e9 \u0081\u008d\u008f\u0090\u009d")};
    QTest::newRow("ANSI undefined bytes map to themselves")
        << QByteArray("\x81\xFF") << QStringList{QString::fromUtf16(u"\u0081\u00ff")};
    QTest::newRow("UTF-8 ASCII") << QByteArray("\xEF\xBB\xBFone\ntwo") << QStringList{"one", "two"};
    QTest::newRow("UTF-8 mixed") << QByteArray("\xEF\xBB\xBF") + mixed.toUtf8()
                                 << QStringList{QString::fromUtf8("a\u20ac"),
                                                QString::fromUtf8("b\u00fc")};
    // E2 82 opens a three-byte character that the letter l cuts short. The two bytes become one
    // U+FFFD and decoding goes on with the l, so the lines around the damage stay whole.
    QTest::newRow("UTF-8 with one invalid sequence keeps the day")
        << QByteArray("\xEF\xBB\xBFgood\r\nha\xE2\x82lf\r\nlast\r\n")
        << QStringList{"good", QString::fromUtf8("ha\uFFFDlf"), "last"};
    QTest::newRow("UTF-8 mark twice keeps the second as text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx")
        << QStringList{QChar(0xFEFF) + QStringLiteral("x")};
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") + utf16Bytes(mixed)
                               << QStringList{QString::fromUtf8("a\u20ac"),
                                              QString::fromUtf8("b\u00fc")};
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") + utf16Bytes(mixed, true)
                               << QStringList{QString::fromUtf8("a\u20ac"),
                                              QString::fromUtf8("b\u00fc")};
    // After the mark come 61 00 62 00 and a lone 63, half a unit, which gives neither a character
    // nor an error.
    QTest::newRow("UTF-16 odd last byte ignored")
        << QByteArray("\xFF\xFE") + utf16Bytes("ab") + "c" << QStringList{"ab"};
    QTest::newRow("UTF-16 Latin-1 text") << QByteArray("\xFF\xFE") + utf16Bytes("x\r\n\u00e9")
                                         << QStringList{"x", QString::fromUtf8("\u00e9")};
    QTest::newRow("NUL bytes dropped, the rest of the day kept")
        << QByteArray("before\r\nha", 10) + QByteArray(300, '\0') + QByteArray("lf\r\nafter\r\n")
        << QStringList{"before", "half", "after"};
    // The bytes are 61 00 62 00 0D 00 0A 00 and so on. The zero between CR and LF must not part
    // the pair, or an empty line would appear between ab and cd.
    QTest::newRow("UTF-16 without mark reads as ANSI without its zero bytes")
        << utf16Bytes("ab\r\ncd") << QStringList{"ab", "cd"};
    QTest::newRow("two breaks at the end add one empty line")
        << QByteArray("x\r\n\r\n") << QStringList{"x", ""};
    QTest::newRow("LF CR is two breaks") << QByteArray("x\n\ry") << QStringList{"x", "", "y"};
    // The explicit length keeps the three NULs in the array; without it the text would end at the
    // first. Bytes that are dropped must not open a line after the last break.
    QTest::newRow("NULs after the last break make no line")
        << QByteArray("x\r\nc\n\0\0\0", 8) << QStringList{"x", "c"};
    QTest::newRow("UTF-16 NULs after the last break make no line")
        << QByteArray("\xFF\xFE") + utf16Bytes(QStringLiteral("c\n") + QString(3, QChar(0)))
        << QStringList{"c"};
}

void LocalEventFilesTest::decodesBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(decode(bytes), lines);
}

// Storage has one letter for each line of text, in the code of storageOf. Whether narrow lines are
// A or L is settled for the whole file: in these rows a plain ASCII line is A as soon as another
// narrow line needs the code page.
void LocalEventFilesTest::holdsLinesInBytesWhereTheyFit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("storage");

    const QByteArray bom("\xEF\xBB\xBF");
    // U+20AC and U+0160 lie outside Latin-1 but have one byte each in Windows-1252, 0x80 and 0x8A.
    // The first row splits its literal behind those bytes because a hex escape would take in the
    // hex digits that follow, here the 1 of 10 and the a of arko.
    const QString euro = QString::fromUtf8("deposit of \u20ac10 by \u0160arko");
    // Euro amounts are common in logs; their bytes stay one per character
    // and read through the code page, whatever the file's encoding.
    QTest::newRow("ANSI") << QByteArray("deposit of \x80"
                                        "10 by \x8A"
                                        "arko\r\nplain\r\n")
                          << euro + "\nplain"
                          << "AA";
    // 0xE9 is the same character in Latin-1 and Windows-1252, and no byte from 0x80 to 0x9F
    // occurs, so the lines need no table.
    QTest::newRow("ANSI that reads as Latin-1")
        << QByteArray("x\xE9\r\ny\n") << QString::fromUtf8("x\u00e9\ny") << "LL";
    QTest::newRow("UTF-8 in the code page")
        << bom + (euro + "\r\nplain").toUtf8() << euro + "\nplain"
        << "AA";
    QTest::newRow("UTF-8 in Latin-1") << bom + QString::fromUtf8("caf\u00e9\nx").toUtf8()
                                      << QString::fromUtf8("caf\u00e9\nx") << "LL";
    // The euro sign fits the code page, the Cyrillic name does not, and plain does. The Chinese
    // name widens its whole line despite the euro sign in it, the rocket lies outside the page,
    // and the last letter fits: AWAWWA.
    const QString mixed =
        QString::fromUtf8("\u20ac1\n\u0414\u043c\u0438\u0442\u0440\u0438\u0439\nplain\n\u20ac "
                          "then \u738b\u4f1f\n\U0001F680 launched\n\u00e9");
    QTest::newRow("UTF-8, a line in another script widens alone")
        << bom + mixed.toUtf8() << mixed << "AWAWWA";
    // U+FFFD has no byte in the code page, so the line that receives it turns wide while its
    // neighbours stay narrow.
    QTest::newRow("UTF-8, invalid bytes widen their line")
        << bom + QByteArray("ok\r\nbad \xC0 byte\r\nok")
        << QString::fromUtf8("ok\nbad \uFFFD byte\nok") << "LWL";
    // In the first line the NUL cuts E2 82 AC apart: E2 alone, then 82 and AC as strays, make
    // three U+FFFD. In the second the NUL stands before the sequence, which stays whole and gives
    // the euro sign.
    QTest::newRow("UTF-8, NUL ends a sequence and is dropped")
        << bom + QByteArray("a\xE2\0\x82\xAC\r\n\0\xE2\x82\xAC", 11)
        << QString::fromUtf8("a\uFFFD\uFFFD\uFFFD\n\u20ac") << "WA";
    QTest::newRow("UTF-16 LE in the code page")
        << utf16Bytes(QChar(0xFEFF) + euro + "\r\nplain") << euro + "\nplain"
        << "AA";
    QTest::newRow("UTF-16 BE, a line in another script widens alone")
        << utf16Bytes(QChar(0xFEFF) + mixed, true) << mixed << "AWAWWA";
    // Big-endian units are turned a block at a time: a break across two
    // blocks, and lines longer than a block.
    const QString blockEdge = QString(32767, 'a') + "\r\nb";
    // After the mark, 32767 letters and the CR make 32768 units, and the LF is the next one. Taken
    // apart, the pair would count as two breaks and add an empty line before b.
    QTest::newRow("UTF-16 BE, CR LF across two blocks")
        << utf16Bytes(QChar(0xFEFF) + blockEdge, true) << QString(32767, 'a') + "\nb"
        << "LL";
    // The lines are 40000, 70001 and 2 characters long. The expected text has LF in place of CR LF
    // because the test splits it at LF.
    const QString longLines = QString(40000, 'x') + QString::fromUtf8("\r\n\u00e9") +
                              QString(70000, 'y') + QString::fromUtf8("\n\u738bz");
    QTest::newRow("UTF-16 BE, lines longer than a block")
        << utf16Bytes(QChar(0xFEFF) + longLines, true) << QString(longLines).replace("\r\n", "\n")
        << "LLW";
    // Past a word of the chunk's width bits, widths in no regular pattern.
    QString manyLines;
    QString manyForms;
    for (int i = 0; i < 300; ++i) {
        const bool wide = (i * 7919) % 5 < 2;
        manyLines += (i ? "\n" : "") + QString::number(i) +
                     (wide ? QString::fromUtf8(" \u0416") : QString(" x"));
        manyForms += wide ? 'W' : 'L';
    }
    QTest::newRow("UTF-8, 300 lines of both widths")
        << bom + manyLines.toUtf8() << manyLines << manyForms;
    // 0xD800 without its second half is kept as it is, not replaced, and since no byte can stand
    // for it the line is wide.
    QTest::newRow("UTF-16, a lone surrogate widens its line")
        << utf16Bytes(QString(QChar(0xFEFF)) + "x\n" + QChar(0xD800) + "y\nz")
        << "x\n" + QString(QChar(0xD800)) + "y\nz"
        << "LWL";
}

void LocalEventFilesTest::holdsLinesInBytesWhereTheyFit() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, storage);
    const LineList lines = fileLines(bytes);
    QCOMPARE(stringsOf(lines), text.split('\n'));
    QCOMPARE(storageOf(lines), storage);
    // However its lines alternate, a file is one run of the list.
    QCOMPARE(lines.segments().size(), std::size_t(1));
}

// A sequence that begins validly and is cut short gives one U+FFFD; a byte that cannot stand where
// it is gives one for itself. So E2 82 before z gives one, but E0 80 80 gives three: 80 cannot
// follow E0, and both 80 bytes are then strays.
void LocalEventFilesTest::decodesUtf8Leniently_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QString r(QChar(0xFFFD));
    QTest::newRow("valid 1 to 4 bytes") << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1")
                                        << QString::fromUtf8("a\u00e9\u20ac\U0001F0A1");
    QTest::newRow("stray continuation") << QByteArray("a\x80z") << "a" + r + "z";
    QTest::newRow("cut short before ASCII is one") << QByteArray("a\xE2\x82z") << "a" + r + "z";
    QTest::newRow("cut short at the end") << QByteArray("a\xF0\x9F\x82") << "a" + r;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << r + r;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\x80") << r + r + r;
    // ED may be followed by 80 to 9F, which keeps UTF-16 surrogates out of UTF-8. A0 breaks the
    // sequence at its second byte, so all three bytes are replaced.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << r + r + r;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << r + r + r + r;
    QTest::newRow("invalid lead") << QByteArray("\xF5\xFF") << r + r;
    // The second C3 ends the first sequence but must not be used up with it: it leads its own, and
    // C3 A9 gives U+00E9.
    QTest::newRow("lead then lead")
        << QByteArray("\xC3\xC3\xA9") << r + QString::fromUtf8("\u00e9");
}

void LocalEventFilesTest::decodesUtf8Leniently() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeUtf8Lenient(bytes), text);
    // A file stores the line in bytes or in UTF-16, and must read the same.
    QCOMPARE(decode("\xEF\xBB\xBF" + bytes), QStringList{text});
}

// The order ignores case and is decided behind EventLog: '-' is 0x2D, '.' is 0x2E, then come the
// digits. If case counted, eventlog2026-11-01.TXT would be last. Names that start with a dot, go
// on after .txt or start otherwise are left out.
void LocalEventFilesTest::listsMatchingEntriesSorted() {
    Fixture f;
    for (const char* name : {"EventLog2026-11-02.txt", "eventlog2026-11-01.TXT", "EventLog.txt",
                             ".EventLog-hidden.txt", "EventLog2026-11-03.txt.bak", "Other.txt"})
        writeFile(f.path(name), "x\n");
    // A directory with a matching name is listed like a file; it is the load that fails on it, as
    // stopsAtFileThatCannotBeOpened shows.
    QVERIFY(QDir(f.folder()).mkdir("EventLog-old.txt"));
    writeFile(f.path(".EventLogX.txt"), "x\n");

    const QStringList names{"EventLog-old.txt", "EventLog.txt", "eventlog2026-11-01.TXT",
                            "EventLog2026-11-02.txt"};
    QCOMPARE(LocalEventFiles::ListLogFolder(f.folder()), names);
    QCOMPARE(LocalEventFiles::ListLogFolder(f.folder() + '/'), names);

    // Listing again re-reads the folder.
    QVERIFY(QFile::remove(f.path("EventLog.txt")));
    QCOMPARE(LocalEventFiles::ListLogFolder(f.folder()).size(), 3);
}

void LocalEventFilesTest::addsNoSecondDelimiter() {
    QCOMPARE(FileSystem::includeTrailingPathDelimiter("/"), QStringLiteral("/"));
    QCOMPARE(FileSystem::includeTrailingPathDelimiter(""), QStringLiteral("/"));
    QCOMPARE(FileSystem::includeTrailingPathDelimiter("/a"), QStringLiteral("/a/"));

    // A folder given with its delimiter names the same files.
    Fixture f;
    writeFile(f.path("EventLog2026-11-01.txt"), "a\r\n");
    const LoadResult loaded =
        LocalEventFiles::LoadLocalFiles(f.folder() + '/', {"EventLog2026-11-01.txt"});
    QVERIFY2(!loaded.failed(), qPrintable(loaded.error));
    QCOMPARE(stringsOf(loaded.events.LoadedLines), QStringList{"a"});
}

void LocalEventFilesTest::findsInitialFolder() {
    Fixture f;
    const QString programFolder = FileSystem::programFolder();
    QVERIFY(programFolder.endsWith('/'));

    // The default folder under the user's data folder, once it exists.
    qputenv("XDG_DATA_HOME", QFile::encodeName(f.folder()));
    // Orvane/Logs does not exist yet, so the program folder is the answer; the same call gives the
    // new folder once it has been made.
    QCOMPARE(LocalEventFiles::InitialLogFolder({}), programFolder);
    QVERIFY(QDir(f.folder()).mkpath("Orvane/Logs"));
    QCOMPARE(LocalEventFiles::InitialLogFolder({}), f.path("Orvane/Logs"));

    // A remembered folder wins while it exists.
    QVERIFY(QDir(f.folder()).mkdir("chosen"));
    QCOMPARE(LocalEventFiles::InitialLogFolder(f.path("chosen")), f.path("chosen"));
    QVERIFY(QDir(f.folder()).rmdir("chosen"));
    // With the remembered folder gone the answer is the program folder, although Orvane/Logs still
    // exists: that default applies when nothing was remembered.
    QCOMPARE(LocalEventFiles::InitialLogFolder(f.path("chosen")), programFolder);

    // A file is no directory; a link to a directory is one.
    writeFile(f.path("plain"), "x");
    QVERIFY(!FileSystem::directoryExists(f.path("plain")));
    QVERIFY(QFile::link(f.path("Orvane"), f.path("link")));
    QVERIFY(FileSystem::directoryExists(f.path("link")));
    QVERIFY(!FileSystem::directoryExists(QString()));
    // The variable holds for the whole process and its folder goes away with the fixture, so it is
    // taken back for the tests that follow.
    qunsetenv("XDG_DATA_HOME");
}

void LocalEventFilesTest::loadsSelectedFiles() {
    Fixture f;
    writeFile(f.path("EventLog2026-11-03.txt"), "c1\r\nc2\r\nc3\r\n");
    writeFile(f.path("EventLog2026-11-01.txt"), "a1\r\na2\r\n");
    writeFile(f.path("EventLog2026-11-02.txt"), "");
    writeFile(f.path("EventLog2026-11-04.txt"), "not selected\r\n");
    QStringList names = LocalEventFiles::ListLogFolder(f.folder());
    names.removeAll("EventLog2026-11-04.txt");

    RecordingReport report;
    LoadResult loaded = f.load(names, report);
    QVERIFY2(!loaded.failed(), qPrintable(loaded.error));
    QCOMPARE(stringsOf(loaded.events.LoadedLines), (QStringList{"a1", "a2", "c1", "c2", "c3"}));
    // The empty file counts as loaded though it adds no line.
    QCOMPARE(loaded.events.LoadedFileCount, 3);
    QVERIFY(loaded.detail.isEmpty());
    // The files may be started in another order from run to run, so the items are sorted before
    // comparing. The number in an item still gives the file's place in the list.
    QStringList items = report.items();
    items.sort();
    QCOMPARE(items, (QStringList{"EventLog2026-11-01.txt 1/3", "EventLog2026-11-02.txt 2/3",
                                 "EventLog2026-11-03.txt 3/3"}));
    QCOMPARE(report.bytes(), 8 + 0 + 12);

    // The files are read at each load: a grown file in its new length.
    writeFile(f.path("EventLog2026-11-01.txt"), "a1\r\na2\r\na3");
    loaded = f.load(names);
    QCOMPARE(loaded.events.LoadedLines.count(), 6);
}

void LocalEventFilesTest::loadsDroppedPaths() {
    Fixture f;
    QVERIFY(QDir(f.folder()).mkdir("sub"));
    writeFile(f.path("sub/EventLog2026-11-03.txt"), "c\r\n");
    writeFile(f.path("sub/eventlog2026-11-01.txt"), "a\r\n");
    writeFile(f.path("sub/Other.txt"), "not a log\r\n");
    writeFile(f.path("EventLog2026-11-02.txt"), "b\r\n");

    // A folder stands for its logs; all of them come in the local list's order.
    const LoadResult loaded =
        LocalEventFiles::loadPaths({f.path("sub"), f.path("EventLog2026-11-02.txt")});
    QVERIFY2(!loaded.failed(), qPrintable(loaded.error));
    // The files are sorted by name across folders, case ignored, so the two from sub end up on
    // either side of the one dropped beside it. Other.txt is passed over because its name is not a
    // log's.
    QCOMPARE(stringsOf(loaded.events.LoadedLines), (QStringList{"a", "b", "c"}));
    QCOMPARE(loaded.events.LoadedFileCount, 3);

    // Nothing to load is refused, not loaded as an empty day.
    QVERIFY(QDir(f.folder()).mkdir("empty"));
    for (const QStringList& paths : {QStringList{}, QStringList{f.path("empty")}}) {
        const LoadResult none = LocalEventFiles::loadPaths(paths);
        QCOMPARE(none.error, QStringLiteral("No files selected"));
        QCOMPARE(none.events.LoadedFileCount, 0);
    }
}

void LocalEventFilesTest::stopsAtFileThatCannotBeOpened_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted after listing") << "deleted";
    QTest::newRow("directory matching the pattern") << "directory";
    QTest::newRow("no permission") << "unreadable";
    // Opening a pipe would wait for a writer that never comes.
    QTest::newRow("pipe named like a log") << "pipe";
}

// The bad file is the second of three, so the result shows both sides of the rule: the lines
// before it are kept and those after it are left out.
void LocalEventFilesTest::stopsAtFileThatCannotBeOpened() {
    QFETCH(QString, how);
    Fixture f;
    const QString bad = f.path("EventLog2026-11-02.txt");
    writeFile(f.path("EventLog2026-11-01.txt"), "first\r\n");
    writeFile(f.path("EventLog2026-11-03.txt"), "third\r\n");
    if (how == "directory") {
        QVERIFY(QDir(f.folder()).mkdir("EventLog2026-11-02.txt"));
    } else if (how == "pipe") {
#ifdef Q_OS_UNIX
        QVERIFY(::mkfifo(QFile::encodeName(bad).constData(), 0600) == 0);
#else
        QSKIP("needs named pipes");
#endif
    } else {
        writeFile(bad, "second\r\n");
    }
    // The file is deleted or made unreadable after this listing, so its name is still among the
    // three that are loaded.
    const QStringList names = LocalEventFiles::ListLogFolder(f.folder());
    QCOMPARE(names.size(), 3);
    if (how == "deleted")
        QVERIFY(QFile::remove(bad));
    if (how == "unreadable") {
        QVERIFY(QFile::setPermissions(bad, QFileDevice::WriteOwner));
        // Root, for one, can read a file whatever its permissions say. Opening it here finds that
        // out, and the row is skipped because the load would succeed.
        QFile probe(bad);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
    }

    bool inTime = false;
    const LoadResult loaded = loadWithin(f, names, std::chrono::seconds(1), inTime);
    QVERIFY2(inTime, "the load waited on the file");
    const QString prefix = "Cannot open file \"" + bad + "\". ";
    QVERIFY2(loaded.error.startsWith(prefix), qPrintable(loaded.error));
    QVERIFY2(loaded.error.size() > prefix.size(), "no reason given");
    QCOMPARE(stringsOf(loaded.events.LoadedLines), QStringList{"first"});
    QCOMPARE(loaded.events.LoadedFileCount, 1);
}

void LocalEventFilesTest::refusesFileOf2GiB() {
    Fixture f;
    const QString path = f.path("EventLog2026-11-01.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(MaxEventLogFileSize + 1)); // sparse: costs no disk
    }
    TStringList2 list;
    try {
        // LoadFromFile throws, where LoadLocalFiles puts a text with the same opening words into
        // its result. QFAIL is reached if the load returns instead.
        list.LoadFromFile(path);
        QFAIL("a file of 2 GiB was loaded");
    } catch (const PlatformError& e) {
        QVERIFY2(e.text().startsWith("Cannot open file \"" + path + "\". "), qPrintable(e.text()));
        QVERIFY(e.text().contains("2 GiB"));
    }
}

void LocalEventFilesTest::holdsWideTextOfManyMegabytes() {
    // More non-ASCII units than a block of the cutter holds where address
    // space is scarce (8 Mi code units), with narrow lines among them.
    QString text(QChar(0xFEFF));
    QStringList expected;
    // One line in a thousand is narrow, 40 in all. The other 39960 hold 220 wide units each,
    // 8791200 together, which is more than the 8388608 of 8 Mi.
    for (int i = 0; i < 40000; ++i) {
        const QString line = i % 1000 == 999
                                 ? QStringLiteral("2026-11-01 00:00:00|Chat|%1").arg(i)
                                 : QStringLiteral("2026-11-01 00:00:00|Chat|%1 ").arg(i) +
                                       QString(220, QChar(0x674E));
        expected << line;
        text += line + "\r\n";
    }
    const LineList lines = fileLines(utf16Bytes(text));
    QCOMPARE(stringsOf(lines), expected);
    QCOMPARE(lines.segments().size(), std::size_t(1));
}

void LocalEventFilesTest::readsManyFilesInOrder() {
    // More files than cores, of very different sizes, so the readers finish
    // out of order; the lines still come in list order.
    Fixture f;
    QStringList expected;
    for (int day = 1; day <= 12; ++day) {
        QByteArray bytes;
        // Days 3, 6, 9 and 12 get 20000 lines and the others as many as their number, so day 4
        // with its four lines can be done long before day 3.
        const int lines = (day % 3 == 0) ? 20000 : day;
        for (int i = 0; i < lines; ++i) {
            const QString line = QStringLiteral("2026-11-%1 00:00:00|Table|line %2")
                                     .arg(day, 2, 10, QChar('0'))
                                     .arg(i);
            bytes += line.toLatin1() + "\r\n";
            expected << line;
        }
        // The zero in front of a one-digit day keeps the sorted listing in day order; without it
        // day 10 would come before day 2.
        writeFile(f.path(QStringLiteral("EventLog2026-11-%1.txt").arg(day, 2, 10, QChar('0'))),
                  bytes);
    }
    const LoadResult loaded = f.load(LocalEventFiles::ListLogFolder(f.folder()));
    QVERIFY2(!loaded.failed(), qPrintable(loaded.error));
    QCOMPARE(loaded.events.LoadedFileCount, 12);
    QCOMPARE(stringsOf(loaded.events.LoadedLines), expected);
}

void LocalEventFilesTest::cancelEndsTheLoad_data() {
    QTest::addColumn<int>("cancelAt"); // the index whose start cancels; -1: before the load
    QTest::newRow("before the load") << -1;
    QTest::newRow("once the third file starts") << 2;
}

void LocalEventFilesTest::cancelEndsTheLoad() {
    QFETCH(int, cancelAt);
    // Sets cancel before recording the item, so the file whose start cancels the load is itself
    // among the items.
    class CancelAt : public RecordingReport {
    public:
        int at = -1;
        void reading(const QString& name, int index, int count) override {
            if (index == at)
                cancel = true;
            RecordingReport::reading(name, index, count);
        }
    } report;
    report.at = cancelAt;
    // No index equals -1, so for that row the cancel is set here, before the load begins.
    report.cancel = cancelAt < 0;

    // Enough files that readers on every core run out of them well after the cancel.
    Fixture f;
    // Four files for each thread the machine is suited to, and at least 20, which is the larger
    // number up to four threads.
    const int count = std::max(20, 4 * QThread::idealThreadCount());
    QStringList names, allItems;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("EventLog2026-%1.txt").arg(i, 5, 10, QChar('0'));
        allItems << QStringLiteral("%1 %2/%3").arg(names.last()).arg(i + 1).arg(count);
        writeFile(f.path(names.last()), "day\r\n");
    }

    // The lines of files read before the cancel are no result of their own.
    QVERIFY_THROWS_EXCEPTION(WorkCancelled, f.load(names, report));
    const QStringList items = report.items();
    if (cancelAt < 0) {
        QCOMPARE(items, QStringList());
        QCOMPARE(report.bytes(), 0);
        return;
    }
    QVERIFY(items.contains(allItems[cancelAt]));
    // Other readers may have started files around the cancel, in any order. So the test accepts
    // any known item and asks that at least one file was left unstarted.
    for (const QString& item : items)
        QVERIFY2(allItems.contains(item), qPrintable(item));
    QVERIFY2(items.size() < count, "every file was started after the cancel");
}

void LocalEventFilesTest::runningOutOfMemoryIsAClearError() {
#if !defined(Q_OS_LINUX) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs an address-space limit, under which AddressSanitizer cannot run");
#else
    Fixture f;
    writeFile(f.path("EventLog2026-11-01.txt"), "a1\r\na2\r\n");
    writeFile(f.path("EventLog2026-11-02.txt"), "b1\r\n");
    QFile big(f.path("EventLog2026-11-03.txt"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(qint64(256) << 20)); // a sparse file, more than the limit leaves
    big.close();
    const QStringList names = LocalEventFiles::ListLogFolder(f.folder());

    // Room for what the process holds now, a reader thread and a little more.
    AddressSpaceLimit limit(std::size_t(96) << 20);
    if (!limit.isEnforced())
        QSKIP("the address-space limit is not enforced here");
    const LoadResult loaded = f.load(names);
    // Lifted before the checks, since these build strings and need memory of their own.
    limit.lift();

    // Two of the three files were read, with 8 and 4 bytes: the 2, 3 and 12 given here.
    QCOMPARE(loaded.error, tooLargeForMemoryText(2, 3, 12));
    QCOMPARE(loaded.events.LoadedFileCount, 2);
    QCOMPARE(stringsOf(loaded.events.LoadedLines), (QStringList{"a1", "a2", "b1"}));
#endif
}

// Runs without a GUI application object. The Q_OBJECT class is defined in this source file and not
// in a header, so the output of moc is included below it.
QTEST_GUILESS_MAIN(LocalEventFilesTest)
#include "LocalEventFilesTest.moc"
