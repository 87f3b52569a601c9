// The export of the rows shown: the line format, the code page and its UTF-8
// way out, and failures that leave the chosen file as it was.
#include "events/EventExport.h"
#include "events/EventFilter.h"
#include "platform/PlatformError.h"
#include "sources/EventLogFile.h"
#include "tests/support/TextLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Counts the calls an export must not make.
class CountingView : public EventTableView {
public:
    // Counts from construction on, so the calls ShowAllEvents() makes are in it; a test notes the
    // value before an export and compares it afterwards.
    int calls = 0;
    int rows = 0;
    // Keeps the count as well, because rowCount() has to give back what the table last announced.
    void rowsChanged(int count, RowsChange) override {
        rows = count;
        ++calls;
    }
    int rowCount() const override { return rows; }
    void repaintRows() override { ++calls; }
    void selectRow(int) override { ++calls; }
    void makeVisible(int) override { ++calls; }
    void UpdateStatusBar() override { ++calls; }
};

// The view comes before the table, which takes a reference to it while being built. Both
// constructors end with every line shown, so a test can export at once or filter first.
struct Table {
    CountingView view;
    EventTable table{view};

    // lines read back from bytes as a load reads a file.
    explicit Table(const QByteArray& file) {
        BigBuffer buffer(std::size_t(file.size()));
        std::memcpy(buffer.data(), file.constData(), std::size_t(file.size()));
        table.HandOver(decodeEventLog(std::move(buffer), std::size_t(file.size())));
        table.ShowAllEvents();
    }
    explicit Table(const LineList& lines) {
        table.HandOver(lines);
        table.ShowAllEvents();
    }
};

// An unreadable file gives a text of its own rather than nothing, since an export without rows is
// expected to leave an empty file and the two must not look alike.
QByteArray contentOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "(cannot read)";
    return file.readAll();
}

// A failed check returns from this helper only; the test is marked as failed but goes on.
void writeFile(const QString& fileName, const QByteArray& content) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QStringList rowsOf(const EventTable& table) {
    QStringList rows;
    for (int i = 0; i < table.rowCount(); ++i) {
        const EventRow row = table.row(i);
        rows << row.Time + " / " + row.Type + " / " + row.Description;
    }
    return rows;
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each starts in an empty folder; replacing the
    // pointer removes the folder before it.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void writesEachRowAsEventLine_data();
    void writesEachRowAsEventLine();
    void writesOnlyTheRowsShown();
    void ansiLogExportsItsOwnBytes();
    void characterOutsideCodePageWritesUtf8_data();
    void characterOutsideCodePageWritesUtf8();
    void halfSurrogatePairWritesUtf16();
    void replacesAnExistingFile();
    void cannotCreateLeavesEverythingAsItWas();
    void failedWriteKeepsTheOldFile();
    void rowsOfManyBlocksKeepTheirOrder_data();
    void rowsOfManyBlocksKeepTheirOrder();
    void cancelledInTheMiddleKeepsTheOldFile();

private:
    // A log of so many lines that an export writes it in many pieces, loaded
    // from its file; line wideAt, if any, holds a character Windows-1252 lacks.
    void loadLongLog(TStringList2& log, int wideAt = -1) const {
        QString text;
        // The minute goes up every 4000 lines, from 00 to 49, and the hand number is the line's
        // index, which makes each line unique and any change of order visible.
        for (int i = 0; i < 200000; ++i)
            text += QStringLiteral("2026-11-03 14:%1:07|Table|hand %2 of a long evening%3\n")
                        .arg(i / 4000 % 60, 2, 10, QChar(u'0'))
                        .arg(i)
                        .arg(i == wideAt ? QStringLiteral(" \u0416") : QString());
        // The byte order mark makes the loader read UTF-8 rather than the code page.
        writeFile(path("long.txt"), "\xEF\xBB\xBF" + text.toUtf8());
        log.LoadFromFile(path("long.txt"));
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
};

// An exported row is built from its three fields and not copied from the line, so it has both bars
// even where the line had none, and it ends in CR LF whatever break the text used.
void ExportTest::writesEachRowAsEventLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("exported");

    QTest::newRow("fields joined by bars") << "2026-11-03 14:22:07|Login|Player in\r\n"
                                           << QByteArray("2026-11-03 14:22:07|Login|Player in\r\n");
    // The x at position 20 belongs to no field, and a bar stands in its place in the file.
    QTest::newRow("dropped character not written")
        << "2026-11-03 14:22:07xLogin|in\n"
        << QByteArray("2026-11-03 14:22:07|Login|in\r\n");
    QTest::newRow("no bar: Description is the rest") << "2026-11-03 14:22:07 rest\n"
                                                     << QByteArray("2026-11-03 14:22:07||rest\r\n");
    QTest::newRow("empty Type and Description") << "2026-11-03 14:22:07|\n"
                                                << QByteArray("2026-11-03 14:22:07||\r\n");
    QTest::newRow("short line") << "short\n" << QByteArray("short||\r\n");
    QTest::newRow("empty line") << "a\n\nb\n" << QByteArray("a||\r\n||\r\nb||\r\n");
    QTest::newRow("further bars unchanged") << "2026-11-03 14:22:07|Table|a|b|\n"
                                            << QByteArray("2026-11-03 14:22:07|Table|a|b|\r\n");
    QTest::newRow("Description cut to 9999")
        << "2026-11-03 14:22:07|T|" + QString(10005, 'd') + "\n"
        << "2026-11-03 14:22:07|T|" + QByteArray(9999, 'd') + "\r\n";
    // The byte literal is broken after \xE9 because a hex escape takes in every hex digit that
    // follows, and the next letter is an e.
    QTest::newRow("Latin-1 characters as their bytes")
        << QString::fromUtf16(u"2026-11-03 14:22:07|Login|Ren\u00E9e\u00A0\u00FF\u0081\n")
        << QByteArray("2026-11-03 14:22:07|Login|Ren\xE9"
                      "e\xA0\xFF\x81\r\n");
    QTest::newRow("code page characters from UTF-16")
        << QString::fromUtf16(u"2026-11-03 14:22:07|Account|\u20AC5 \u017D\u0153\u2122\n")
        << QByteArray("2026-11-03 14:22:07|Account|\x80"
                      "5 \x8E\x9C\x99\r\n");
    // The file must exist and be empty.
    QTest::newRow("no rows") << "" << QByteArray();
}

void ExportTest::writesEachRowAsEventLine() {
    QFETCH(QString, text);
    QFETCH(QByteArray, exported);
    Table t(linesOf(text));
    exportEvents(t.table.EventLines, t.table.rows(), path("out.txt"));
    QCOMPARE(contentOf(path("out.txt")), exported);
}

void ExportTest::writesOnlyTheRowsShown() {
    Table t(linesOf(u"2026-11-03 14:22:07|Login|win\n"
                    u"2026-11-03 14:22:08|Login|lose\n"
                    u"2026-11-03 14:22:09|Table|big win\n"));
    FilterSettings settings;
    // Matching ignores case: "WIN" keeps "win" and "big win", and "lose" drops out.
    settings.IncludeList = QStringList{"WIN"};
    ApplyFilters(t.table, settings);
    exportEvents(t.table.EventLines, t.table.rows(), path("filtered.txt"));
    QCOMPARE(contentOf(path("filtered.txt")),
             QByteArray("2026-11-03 14:22:07|Login|win\r\n2026-11-03 14:22:09|Table|big win\r\n"));

    t.table.ShowAllEvents(); // "Remove Filters"
    exportEvents(t.table.EventLines, t.table.rows(), path("all.txt"));
    QCOMPARE(contentOf(path("all.txt")).count("\r\n"), 3);
}

// Each line has its bars at the places an export writes them and ends in CR LF, so the file must
// come out byte for byte as it went in.
void ExportTest::ansiLogExportsItsOwnBytes() {
    // Bytes that Windows-1252 reads as other characters, one it leaves
    // undefined, and Latin-1 letters, in a log that is kept as its bytes.
    const QByteArray log("2026-11-03 14:22:07|Account|deposit of \x80"
                         "1,000.00\r\n"
                         "2026-11-03 14:22:08|Table|\"\x8Eu\x9Eu\" sits down \x81\r\n"
                         "2026-11-03 14:22:09|Login|Ren\xE9"
                         "e|x\r\n");
    Table t(log);
    // The row shows byte 0x80 as the euro sign, so the bytes compared below went through a meaning
    // other than Latin-1.
    QCOMPARE(t.table.row(0).Description, QString::fromUtf16(u"deposit of \u20AC1,000.00"));
    exportEvents(t.table.EventLines, t.table.rows(), path("ansi.txt"));
    QCOMPARE(contentOf(path("ansi.txt")), log);
}

// One character without a code page byte turns the whole file to UTF-8, so each text also has
// characters that the code page could have held, and these must change form too.
void ExportTest::characterOutsideCodePageWritesUtf8_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("Cyrillic beside code page characters")
        << QString::fromUtf16(u"2026-11-03 14:22:07|Login|\u0416\u0435\u043D\u044F\n"
                              u"2026-11-03 14:22:08|Account|\u20AC \u00E9\n");
    // Byte 0x80 stands for the euro sign, which leaves U+0080 without a byte, unlike U+0081, which
    // is written as 0x81.
    QTest::newRow("C1 control the code page lacks")
        << QString::fromUtf16(u"2026-11-03 14:22:07|Login|a\u0080b \u00E9\n");
    QTest::newRow("character beyond U+FFFF")
        << QString::fromUtf16(u"2026-11-03 14:22:07|Table|\U0001F0A1 \u00E9\n");
}

void ExportTest::characterOutsideCodePageWritesUtf8() {
    QFETCH(QString, text);
    Table t(linesOf(text));
    exportEvents(t.table.EventLines, t.table.rows(), path("wide.txt"));

    const QByteArray file = contentOf(path("wide.txt"));
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(file.mid(3), text.toUtf8().replace("\n", "\r\n"));
    // The loader reads it back exactly: nothing shown is lost.
    TStringList2 back;
    back.LoadFromFile(path("wide.txt"));
    QCOMPARE(stringsOf(back), stringsOf(t.table.EventLines));
}

void ExportTest::halfSurrogatePairWritesUtf16() {
    // The 19-unit Time ends inside a surrogate pair and position 20 is not a
    // bar, so Time is written apart from the rest: its lone high surrogate
    // has no UTF-8 form.
    const QString line = QString::fromUtf16(u"2026-11-03 14:22:0\U0001F0A1Table|x");
    Table t(linesOf(line + "\n"));
    exportEvents(t.table.EventLines, t.table.rows(), path("pair.txt"));

    QVERIFY(contentOf(path("pair.txt")).startsWith("\xFF\xFE"));
    TStringList2 back;
    back.LoadFromFile(path("pair.txt"));
    QCOMPARE(back.count(), 1);
    // Rows are compared, not lines, because the file has a bar where the line had the second half
    // of the pair.
    QCOMPARE(SplitEventLine(back.line(0)), t.table.row(0));
}

void ExportTest::replacesAnExistingFile() {
    // Longer than either export, so old bytes left behind the new text would show.
    writeFile(path("again.txt"), QByteArray(5000, 'o'));
    Table first(linesOf(u"2026-11-03 14:22:07|Login|first\n"));
    exportEvents(first.table.EventLines, first.table.rows(), path("again.txt"));
    Table second(linesOf(u"2026-11-03 14:22:08|Login|second\n"));
    exportEvents(second.table.EventLines, second.table.rows(), path("again.txt"));
    QCOMPARE(contentOf(path("again.txt")), QByteArray("2026-11-03 14:22:08|Login|second\r\n"));
}

void ExportTest::cannotCreateLeavesEverythingAsItWas() {
    Table t(linesOf(u"2026-11-03 14:22:07|Login|in\n"));
    const QStringList rows = rowsOf(t.table);
    const int calls = t.view.calls;
    // The folders do not exist and the export must not make them, so creating the file fails.
    const QString fileName = path("missing/folder/out.txt");
    try {
        exportEvents(t.table.EventLines, t.table.rows(), fileName);
        // Reached when nothing was thrown; without it a silent failure would pass.
        QFAIL("no error");
    } catch (const PlatformError& e) {
        const QString prefix =
            "Cannot create file \"" + QDir::toNativeSeparators(fileName) + "\". ";
        QVERIFY2(e.text().startsWith(prefix), qPrintable(e.text()));
        QVERIFY2(e.text().size() > prefix.size(), "the system's text is missing");
    }
    QVERIFY(!QFile::exists(fileName));
    QCOMPARE(rowsOf(t.table), rows);
    QCOMPARE(t.view.calls, calls);
}

void ExportTest::failedWriteKeepsTheOldFile() {
#ifdef Q_OS_UNIX
    // A file size limit stands in for a full disk: writes past it fail.
    const QByteArray old("old export\r\n");
    writeFile(path("full.txt"), old);
    QString text;
    // About two megabytes once exported, far over the 256 KB limit, so the failure comes after
    // part of the text is written.
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("2026-11-03 14:22:07|Table|hand %1 of a long evening\n").arg(i);
    Table t(linesOf(text));
    const QStringList rows = rowsOf(t.table);

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // By default this signal ends the process; ignored, it lets the write past the limit return an
    // error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, which a process may raise again without special rights.
    limited.rlim_cur = 256 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    QString error;
    try {
        exportEvents(t.table.EventLines, t.table.rows(), path("full.txt"));
    } catch (const PlatformError& e) {
        error = e.text();
    }
    // The limit and the handler are put back before any check, because a failed check returns at
    // once and would leave the limit on the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(error, QStringLiteral("Stream write error"));
    QCOMPARE(contentOf(path("full.txt")), old);
    // A partly written file under another name would appear in this list.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"full.txt"});
    QCOMPARE(rowsOf(t.table), rows);
#else
    QSKIP("needs a file size limit to make writes fail");
#endif
}

void ExportTest::rowsOfManyBlocksKeepTheirOrder_data() {
    QTest::addColumn<QString>("include");
    QTest::addColumn<int>("wideAt");

    QTest::newRow("every row") << QString() << -1;
    // "77" occurs only in hand numbers, such as 77, 177 and 7700, so the rows kept lie scattered
    // over the whole log.
    QTest::newRow("rows far apart") << QStringLiteral("77") << -1;
    QTest::newRow("a character the code page lacks, late") << QString() << 190000;
    // 199999 is the last line and contains a 9, so the filter keeps it and the wide character
    // comes in the very last row.
    QTest::newRow("the same, under a filter") << QStringLiteral("9") << 199999;
}

void ExportTest::rowsOfManyBlocksKeepTheirOrder() {
    QFETCH(QString, include);
    QFETCH(int, wideAt);
    TStringList2 log;
    loadLongLog(log, wideAt);
    Table t(log);
    if (!include.isEmpty()) {
        FilterSettings settings;
        settings.IncludeList = QStringList{include};
        ApplyFilters(t.table, settings);
    }
    // Built one row after another from the table, as a plain reference for the order and content
    // of an export written in pieces.
    QString expected;
    for (int i = 0; i < t.table.rowCount(); ++i) {
        const EventRow row = t.table.row(i);
        expected += row.Time + "|" + row.Type + "|" + row.Description + "\r\n";
    }
    exportEvents(t.table.EventLines, t.table.rows(), path("out.txt"));
    // Latin-1 is enough for the first case, since without the wide character the log is pure
    // ASCII.
    QCOMPARE(contentOf(path("out.txt")),
             wideAt < 0 ? expected.toLatin1() : "\xEF\xBB\xBF" + expected.toUtf8());
}

void ExportTest::cancelledInTheMiddleKeepsTheOldFile() {
    // Cancels once the export has written a few pieces.
    class CancelLater : public WorkProgress {
    public:
        // Atomic so that counting and asking may happen on different threads.
        std::atomic<int> pieces{0};
        void reading(const QString&, int, int) override { ++pieces; }
        // Becomes true with the third report and stays so, however often the export asks.
        bool cancelled() const override { return pieces >= 3; }
    } progress;
    const QByteArray old("old export\r\n");
    writeFile(path("out.txt"), old);
    TStringList2 log;
    loadLongLog(log);
    Table t(log);

    QVERIFY_THROWS_EXCEPTION(
        WorkCancelled, exportEvents(t.table.EventLines, t.table.rows(), path("out.txt"), progress));
    // Shows that the export was under way when it stopped; a cancel before the first piece would
    // prove nothing about the old file.
    QVERIFY(progress.pieces >= 3);
    QCOMPARE(contentOf(path("out.txt")), old);
    // The long log is the test's own input; beside it just the old export may remain, with no
    // half-written file.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), (QStringList{"long.txt", "out.txt"}));
}

QTEST_GUILESS_MAIN(ExportTest)
#include "ExportTest.moc"
