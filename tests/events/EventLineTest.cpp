/*
 * Checks how text is cut into lines, how those lines are stored and how one line splits into Time,
 * Type and Description. Most texts pass through loadedEveryWay(), which loads the same text as
 * several kinds of source, so that cutting and storage must agree whatever the encoding. Splitting
 * is checked on lines in both widths through bothWidths(). WideLines, the index of the lines that
 * need 16 bits, is tested by itself against plain counting.
 */
#include "events/EventLine.h"
#include "events/LineList.h"
#include "events/WideLines.h"
#include "platform/AnsiCodePage.h"
#include "sources/ResponseText.h"
#include "tests/support/TextLines.h"

#include <QTest>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

// One line as a load holds it (in 8 bits where the ANSI code page holds it)
// and as its 16-bit code units; loaded holds the line and a break.
std::array<LineText, 2> bothWidths(const LineList& loaded, const QString& line) {
    // The first entry has the width the load chose, the second is 16 bits wide whatever the text,
    // so a caller's checks cover 16-bit reading even for plain ASCII.
    return {loaded.line(0), LineText(reinterpret_cast<const char16_t*>(line.utf16()), line.size())};
}

// The text as each kind of source a load reads gives it, named; a source
// that cannot hold the text is left out.
QList<std::pair<const char*, LineList>> loadedEveryWay(const QString& text) {
    // These three carry code units as they are, so they can take any text, lone surrogates
    // included. The sources appended below are added on condition that the text survives their
    // encoding.
    QList<std::pair<const char*, LineList>> loaded{
        {"UTF-16 LE file", linesOf(text)},
        {"UTF-16 BE file", fileLines(QByteArray("\xFE\xFF") + utf16Bytes(text, true))},
        {"answer decoded from UTF-16",
         responseLines("text/plain; charset=utf-16le", utf16Bytes(text))}};
    // A lone surrogate has no UTF-8.
    if (QString::fromUtf8(text.toUtf8()) == text)
        loaded.append({"UTF-8 file", fileLines(QByteArray("\xEF\xBB\xBF") + text.toUtf8())});
    // No value comes back when a character has no byte in the code page, and the ANSI source is
    // then left out.
    if (const std::optional<QByteArray> ansi = AnsiCodePage::encodeExactly(text))
        loaded.append({"ANSI file", fileLines(*ansi)});
    // Tested apart from the code page because the two differ: the euro sign has a byte in
    // Windows-1252 but lies above 0xFF, so it rules out this source and not the ANSI one.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
        loaded.append({"answer in Latin-1",
                       responseLines("text/plain; charset=ISO-8859-1", text.toLatin1())});
    return loaded;
}

} // namespace

// Qt Test runs a slot that has a _data partner once for each row the partner adds, and the other
// slots once.
class EventLineTest : public QObject {
    Q_OBJECT
private slots:
    void splitsFields_data();
    void splitsFields();
    void cutsDescriptionAt9999();
    void cutsLines_data();
    void cutsLines();
    void appendsRunsOfLines();
    void findsTheWideLines_data();
    void findsTheWideLines();
    void readsEveryUnitOfAWideLine();
};

// The rows follow the split by position: units 1 to 19 are Time, unit 20 is dropped, the text up
// to the next bar is Type and what remains is Description. Bars count as separators from unit 21
// on.
void EventLineTest::splitsFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");

    QTest::newRow("ordinary") << "2026-11-03 14:22:07|Login|Player logged in"
                              << "2026-11-03 14:22:07"
                              << "Login"
                              << "Player logged in";
    QTest::newRow("empty line") << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("shorter than 19") << "2026-11-03"
                                     << "2026-11-03"
                                     << ""
                                     << "";
    QTest::newRow("exactly 19") << "2026-11-03 14:22:07"
                                << "2026-11-03 14:22:07"
                                << ""
                                << "";
    QTest::newRow("exactly 20") << "2026-11-03 14:22:07|"
                                << "2026-11-03 14:22:07"
                                << ""
                                << "";
    QTest::newRow("bar inside time is no separator") << "2026|11-03 14:22:07|Table|x"
                                                     << "2026|11-03 14:22:07"
                                                     << "Table"
                                                     << "x";
    QTest::newRow("position 20 dropped whatever it is") << "2026-11-03 14:22:07XTable|x"
                                                        << "2026-11-03 14:22:07"
                                                        << "Table"
                                                        << "x";
    // The bar at 20 is dropped by position, and the one at 21 ends Type before it has any
    // character.
    QTest::newRow("bar at 20 then bar at 21 gives empty type") << "2026-11-03 14:22:07||desc"
                                                               << "2026-11-03 14:22:07"
                                                               << ""
                                                               << "desc";
    // With no bar after position 20 the rest goes to Description, not to Type.
    QTest::newRow("no bar in rest") << "2026-11-03 14:22:07 just text"
                                    << "2026-11-03 14:22:07"
                                    << ""
                                    << "just text";
    QTest::newRow("further bars belong to description") << "2026-11-03 14:22:07|Table|a|b||c"
                                                        << "2026-11-03 14:22:07"
                                                        << "Table"
                                                        << "a|b||c";
    QTest::newRow("type with nothing after bar") << "2026-11-03 14:22:07|Audit|"
                                                 << "2026-11-03 14:22:07"
                                                 << "Audit"
                                                 << "";
    QTest::newRow("letters as time are not validated") << "abcdefghijklmnopqrs|API|call"
                                                       << "abcdefghijklmnopqrs"
                                                       << "API"
                                                       << "call";
    QTest::newRow("utf16 text") << QString::fromUtf8("2026-11-03 14:22:07|Chat|€ and ü")
                                << "2026-11-03 14:22:07"
                                << "Chat" << QString::fromUtf8("€ and ü");
}

void EventLineTest::splitsFields() {
    QFETCH(QString, line);
    QFETCH(QString, time);
    QFETCH(QString, type);
    QFETCH(QString, description);
    const EventRow expected{time, type, description};

    QCOMPARE(SplitEventLine(QStringView(line)), expected);
    // The break is added so that the empty line counts as a line too: an empty text without one
    // gives no lines at all.
    const LineList loaded = linesOf(line + "\n");
    QCOMPARE(loaded.count(), 1);
    for (const LineText& stored : bothWidths(loaded, line)) {
        QCOMPARE(stored.toString(), line);
        QCOMPARE(SplitEventLine(stored), expected);
    }
}

void EventLineTest::cutsDescriptionAt9999() {
    const QString head = QStringLiteral("2026-11-03 14:22:07|Table|");
    // The lengths are the limit itself, one past it and far past it. The last text also ends in a
    // bar, which lies beyond the cut and must not change the split.
    for (const QString& description :
         {QString(9999, u'd'), QString(10000, u'd'), QString(20000, u'e') + u'|'}) {
        const QString line = head + description;
        const LineList loaded = linesOf(line + "\n");
        for (const LineText& stored : bothWidths(loaded, line)) {
            const EventRow row = SplitEventLine(stored);
            QCOMPARE(row.Description, description.left(9999));
            QCOMPARE(stored.size(), line.size()); // the line keeps its length
        }
    }
    // Without a bar the rest is the description, cut the same way.
    const QString noBar = QStringLiteral("2026-11-03 14:22:07 ") + QString(12000, u'x');
    QCOMPARE(SplitEventLine(QStringView(noBar)).Description, QString(9999, u'x'));
}

// A break ends a line, and text after the last break makes one more line if anything but NULs is
// left there. The expected lists hold the lines without their breaks and NULs.
void EventLineTest::cutsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("no break at end") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("break at end adds no line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("two breaks at end add one empty line") << "a\r\n\r\n" << QStringList{"a", ""};
    QTest::newRow("lone break") << "\n" << QStringList{""};
    QTest::newRow("CR, LF and CR LF") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
    // LF ends "a" at once, so the CR after it ends an empty line; only CR followed by LF is one
    // break.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    // The first CR ends "a", and the second joins the LF to end an empty line.
    QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    // The length is passed because fromUtf16() would otherwise stop at the first NUL. The 9 units
    // are the 8 written here and the literal's closing NUL, which is dropped like the others.
    QTest::newRow("NUL is dropped, not an end")
        << QString::fromUtf16(u"a\0b\r\n\0\0c", 9) << QStringList{"ab", "c"};
    // The NUL must not part the CR from its LF, or an empty line would appear between "a" and "b".
    QTest::newRow("NULs between CR and LF")
        << QString::fromUtf16(u"a\r\0\nb", 5) << QStringList{"a", "b"};
    QTest::newRow("only NULs") << QString(5, QChar(0)) << QStringList{};
    QTest::newRow("line of NULs still ends")
        << QString::fromUtf16(u"\0\0\r\nx", 5) << QStringList{"", "x"};
    QTest::newRow("non-Latin-1 text") << QString::fromUtf8("€\r\nü\n") << QStringList{"€", "ü"};
    QTest::newRow("outside the code page")
        << QString::fromUtf8("\u0416x\r\n\U0001F680\n\u00e9")
        << QStringList{QString::fromUtf8("\u0416x"), QString::fromUtf8("\U0001F680"),
                       QString::fromUtf8("\u00e9")};
    QTest::newRow("lone surrogates kept")
        << QString(QChar(0xD800)) + "a\r\n" + QChar(0xDC00)
        << QStringList{QChar(0xD800) + QStringLiteral("a"), QString(QChar(0xDC00))};
    QTest::newRow("long runs without breaks") << QString(100, u'x') + "\r\n" + QString(33, u'y')
                                              << QStringList{QString(100, u'x'), QString(33, u'y')};
    // Past the first sixteen units, where the scans go a block at a time.
    const QString x20(20, u'x');
    // The 17 NULs put the LF more than sixteen units behind its CR, so a scan by blocks must
    // remember the CR across a whole block to count one break.
    QTest::newRow("NULs and breaks deep in long lines")
        << x20 + QChar(0) + x20 + "\r" + QString(17, QChar(0)) + "\n" + x20 + "\n\r" + x20
        << QStringList{x20 + x20, x20, "", x20};
    const QString e = QString::fromUtf8("\u00e9"), zhe = QString::fromUtf8("\u0416");
    // Both odd characters stand at unit 21. The first has a byte in the code page and its line can
    // stay in 8 bits; the second has none and widens its own line alone.
    QTest::newRow("other characters deep in long lines")
        << x20 + e + x20 + "\r\n" + x20 + zhe + x20 << QStringList{x20 + e + x20, x20 + zhe + x20};
}

void EventLineTest::cutsLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    // The source's name is the failure message, since the data row alone would not tell which way
    // of loading went wrong.
    for (const auto& [source, loaded] : loadedEveryWay(text)) {
        QVERIFY2(stringsOf(loaded) == lines, source);
        // Bytes in, bytes held; decoded text takes 16 bits only for the
        // lines the code page cannot hold.
        const bool bytesIn = std::string_view(source) == "ANSI file" ||
                             std::string_view(source) == "answer in Latin-1";
        for (int i = 0; i < loaded.count(); ++i)
            QVERIFY2(loaded.line(i).isBytes() ==
                         (bytesIn || AnsiCodePage::encodeExactly(lines[i]).has_value()),
                     source);
    }
}

void EventLineTest::appendsRunsOfLines() {
    const LineList a = linesOf(QStringLiteral("a1\na2\na3\n"));
    // A line outside the code page is held apart from its neighbours.
    const LineList b = linesOf(QString::fromUtf8("b1\n\u0416\n\nb4\n"));
    LineList all;
    all.append(a);
    all.append(b);
    // The numbers are the first line and how many to take, so this adds "a2" as the eighth line.
    all.append(a, 1, 1);
    all.append(all, 2, 3); // from itself, across the two chunks
    const QString zhe = QString::fromUtf8("\u0416");
    QCOMPARE(stringsOf(all),
             (QStringList{"a1", "a2", "a3", "b1", zhe, "", "b4", "a2", "a3", "b1", zhe}));
    all.clear();
    QCOMPARE(all.count(), 0);
    QCOMPARE(stringsOf(all), QStringList());

    // A list holds the chunks it points at after the lists they came from are gone.
    LineList kept;
    {
        const LineList day = linesOf(QStringLiteral("x\ny\n"));
        kept.append(day, 1, 1);
        kept.append(day);
        // Must stop at the three lines present when the call began, doubling y, x, y to six lines,
        // though the list grows while it is read.
        kept.append(kept);
    }
    QCOMPARE(stringsOf(kept), (QStringList{"y", "x", "y", "y", "x", "y"}));
}

// The main() made here needs just the class declaration, so test bodies may follow it.
QTEST_GUILESS_MAIN(EventLineTest)
void EventLineTest::findsTheWideLines_data() {
    QTest::addColumn<QString>("widths"); // W a wide line, N one of bytes only

    QTest::newRow("one word, both widths")
        << "NWNNWWNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNW";
    // A word covers 64 lines: 128 lines fill two words exactly, and the 65 of the next row put a
    // single line into a second one. Counts and scans are likeliest to slip at these edges.
    QTest::newRow("two whole words, the last line wide") << QString(127, 'N') + "W";
    QTest::newRow("a word and one line more") << "W" + QString(64, 'N');
    QTest::newRow("all narrow") << QString(70, 'N');
    QTest::newRow("all wide") << QString(70, 'W');
    QString irregular;
    // 7919 leaves 4 when divided by 5, so the widths repeat as W N N N W. As 5 does not divide 64,
    // each word starts at another place in that pattern.
    for (int i = 0; i < 320; ++i)
        irregular += (i * 7919) % 5 < 2 ? 'W' : 'N';
    QTest::newRow("five whole words, irregular") << irregular;
}

void EventLineTest::findsTheWideLines() {
    QFETCH(QString, widths);
    WideLines lines;
    for (QChar w : widths)
        lines.add(w == 'W');
    // Called after the last add() and before the first question, when the final word may still be
    // partly filled.
    lines.finish();

    int wide = 0;
    QList<int> wideLines;
    // Runs one past the last line: wideBefore() must also answer for the end, where it gives the
    // total, while isWide() has no line to ask about there.
    for (int line = 0; line <= widths.size(); ++line) {
        QCOMPARE(lines.wideBefore(line), wide);
        if (line == widths.size())
            break;
        QCOMPARE(lines.isWide(line), widths[line] == 'W');
        if (widths[line] == 'W') {
            wideLines.append(line);
            ++wide;
        }
    }
    QCOMPARE(lines.wideCount(), wide);
    // Every range, from any line to any line, names its wide lines in order.
    for (int first = 0; first <= widths.size(); first += 7)
        for (int last = first; last <= widths.size(); last += 5) {
            QList<int> seen;
            lines.forEachWide(first, last, [&](int line) { seen.append(line); });
            QList<int> expected;
            for (int line : wideLines)
                if (line >= first && line < last)
                    expected.append(line);
            QCOMPARE(seen, expected);
        }
}

// A wide line holds placeholders for its non-ASCII units: every unit and
// every piece of it must read as the text it came from.
void EventLineTest::readsEveryUnitOfAWideLine() {
    // Mixes characters the code page holds with some it lacks, a surrogate pair and a lone low
    // surrogate. The lone one keeps this line out of the UTF-8 source, and the Cyrillic letter
    // keeps it out of the ANSI and Latin-1 ones.
    const QString line = QString::fromUtf8("\u00e9a\u0416|\U0001F0A1\u20AC") + QChar(0xDC00) +
                         QString(20, 'x') + QString::fromUtf8("\u4e2d\u00ff");
    for (const auto& [source, loaded] : loadedEveryWay(line + "\n")) {
        const LineText held = loaded.line(0);
        // One character without a code page byte makes the whole line wide, including those
        // characters that have one.
        QVERIFY2(!held.isBytes(), source);
        QCOMPARE(held.toString(), line);
        for (qsizetype i = 0; i < line.size(); ++i)
            QCOMPARE(held.at(i), line[i].unicode());
        // Pieces start at every unit, even at unit 5, the second half of the pair, and at the end
        // of the line, where the piece is empty. mid() must cut by code units and not repair a
        // split pair.
        for (qsizetype from = 0; from <= line.size(); ++from)
            for (qsizetype n = 0; from + n <= line.size(); n += 3)
                QCOMPARE(held.mid(from, n).toString(), line.mid(from, n));
    }
}

#include "EventLineTest.moc"
