// The marks a load's index finds its lines by, made 16 or 32 bytes at a time,
// must be those of one unit at a time: a break, a unit the line loop must look
// at, or neither, wherever in a word the unit stands.
#include "sources/LineMarks.h"

#include <QTest>
#include <random>
#include <vector>

namespace {

// Units that sit at the edges of what the marks tell apart.
const std::vector<char16_t> edgeUnits = {0,      '\t',   '\n',   0x0B,   '\r',   ' ',    '0',
                                         0x7F,   0x80,   0xA0,   0xFF,   0x0100, 0x0A0D, 0x0D0A,
                                         0x0416, 0xD83D, 0xDC00, 0xFF80, 0xFFFF};

// One bit for each unit and 64 units to a word, the first unit in the lowest bit. high is a single
// answer for the whole text and is set for code pages only.
struct Expected {
    std::vector<std::uint64_t> breaks;
    std::vector<std::uint64_t> odd;
    bool high = false;
};

// The text must be a whole number of 64-unit words, as in both callers: the division rounds down,
// and units left over would be written past the end of the vectors.
Expected expectedMarks(MarkedUnits units, const std::vector<char16_t>& text) {
    Expected e{std::vector<std::uint64_t>(text.size() / 64),
               std::vector<std::uint64_t>(text.size() / 64), false};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Unit 70, for example, is bit 6 of word 1.
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        if (c == '\r' || c == '\n')
            e.breaks[i / 64] |= bit;
        // NUL is odd in all three encodings, units from 0x80 up only in UTF-8 and UTF-16. In a
        // code page those set high instead and leave the odd word alone.
        if (c == 0 || (units != MarkedUnits::CodePage && c >= 0x80))
            e.odd[i / 64] |= bit;
        e.high |= units == MarkedUnits::CodePage && c >= 0x80;
    }
    return e;
}

// For code pages and UTF-8 the units are narrowed to bytes, so callers must pass none above 0xFF,
// or the marker would see other values than expectedMarks does.
void checkMarks(MarkUnits marker, MarkedUnits units, const std::vector<char16_t>& text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t c : text)
        bytes.push_back(std::uint8_t(c));
    const void* p = units == MarkedUnits::Utf16 ? static_cast<const void*>(text.data())
                                                : static_cast<const void*>(bytes.data());
    // Words count units and not bytes: one word covers 64 bytes of a code page or UTF-8, but 128
    // bytes of UTF-16.
    const std::size_t words = text.size() / 64;
    // The words start out filled with stray bits, so a marker that skips a word or only adds bits
    // to it is caught.
    std::vector<std::uint64_t> breaks(words, 0xA5A5), odd(words, 0x5A5A);
    const bool high = marker(p, words, breaks.data(), odd.data());
    const Expected e = expectedMarks(units, text);
    for (std::size_t w = 0; w < words; ++w) {
        // Written in binary, a failure shows which unit's bit is wrong. QCOMPARE returns from this
        // function only, which is why the callers ask currentTestFailed afterwards.
        QCOMPARE(QString::number(breaks[w], 2), QString::number(e.breaks[w], 2));
        QCOMPARE(QString::number(odd[w], 2), QString::number(e.odd[w], 2));
    }
    QCOMPARE(high, e.high);
}

} // namespace

class LineMarksTest : public QObject {
    Q_OBJECT

private slots:
    void marksAsOneUnitAtATime_data();
    void marksAsOneUnitAtATime();
};

void LineMarksTest::marksAsOneUnitAtATime_data() {
    QTest::addColumn<MarkedUnits>("units");
    QTest::addColumn<MarkerKind>("kind");
    const std::pair<const char*, MarkedUnits> unitRows[] = {{"code page", MarkedUnits::CodePage},
                                                            {"UTF-8", MarkedUnits::Utf8},
                                                            {"UTF-16", MarkedUnits::Utf16}};
    const std::pair<const char*, MarkerKind> kindRows[] = {
        {"plain", MarkerKind::Plain}, {"SSE2", MarkerKind::Sse2}, {"AVX2", MarkerKind::Avx2}};
    for (const auto& [unitName, units] : unitRows)
        for (const auto& [kindName, kind] : kindRows)
            QTest::addRow("%s, %s", unitName, kindName) << units << kind;
}

void LineMarksTest::marksAsOneUnitAtATime() {
    QFETCH(MarkedUnits, units);
    QFETCH(MarkerKind, kind);
    const MarkUnits marker = unitMarker(units, kind);
    // A null marker means the kind cannot run here, so the row is skipped rather than failed.
    if (!marker)
        QSKIP("this build or processor has no such marker");
    const char16_t limit = units == MarkedUnits::Utf16 ? 0xFFFF : 0xFF;

    // Each edge unit alone at each place of two words of plain units.
    for (const char16_t unit : edgeUnits) {
        // Narrowed to a byte, 0x0A0D would become a plain CR and no longer be the unit under test.
        if (unit > limit)
            continue;
        // 128 places cover each position in a block of 16 or 32 bytes, and the second word as well
        // as the first.
        for (std::size_t at = 0; at < 128; ++at) {
            std::vector<char16_t> text(128, 'a');
            text[at] = unit;
            checkMarks(marker, units, text);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("unit %1 at %2").arg(int(unit)).arg(at)));
        }
    }
    // Words of units mixed at random, mostly edge ones.
    std::mt19937 random(7);
    // The fixed seed gives the same texts on each run, so a failing round number can be repeated.
    for (int round = 0; round < 200; ++round) {
        std::vector<char16_t> text(64 * 5);
        for (char16_t& c : text) {
            c = random() % 2 ? edgeUnits[random() % edgeUnits.size()]
                             : char16_t(random() % 0x10000);
            // For byte encodings the low byte is kept, so 0x0D0A turns into LF and 0xFF80 into
            // 0x80. This happens before the check, so marker and expectation see the same value.
            if (c > limit)
                c = char16_t(c & limit);
        }
        checkMarks(marker, units, text);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

QTEST_GUILESS_MAIN(LineMarksTest)
#include "LineMarksTest.moc"
