/*
 * Checks the ANSI code page conversion both ways, byte by byte and over all 256 bytes in one call,
 * and checks that text without an exact encoding is refused. initTestCase runs first and fills
 * units_ from Qt's converter; the data slot makes a row per byte from it and the bulk test a
 * 256-character text. If that converter is not available the whole test is skipped, since units_
 * would hold nothing but zeros to compare with.
 */
#include "platform/AnsiCodePage.h"

#include <QStringDecoder>
#include <QTest>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// Windows-1252 leaves these bytes undefined; the code page maps each to the
// code unit of the same value, so every byte survives a round trip.
constexpr uchar UndefinedBytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

// Every byte's character from Qt's own converter (ICU) rather than from the
// table under test, so a slip in the table cannot also be in its expectation.
std::optional<std::array<char16_t, 256>> reference() {
    std::array<char16_t, 256> units{};
    for (int b = 0; b < 256; ++b) {
        // The uchar entries are promoted to int for the comparison, so 0x81 matches b == 129.
        if (std::find(std::begin(UndefinedBytes), std::end(UndefinedBytes), b) !=
            std::end(UndefinedBytes)) {
            units[b] = char16_t(b);
            continue;
        }
        // A decoder keeps state between calls, so a fresh one per byte stops an error on one byte
        // from showing up at the next.
        QStringDecoder icu("windows-1252");
        if (!icu.isValid())
            return std::nullopt;
        const char byte = char(b);
        const QString text = icu.decode(QByteArrayView(&byte, 1));
        if (icu.hasError() || text.size() != 1)
            return std::nullopt;
        units[b] = text[0].unicode();
    }
    return units;
}

// The length is passed explicitly because the first unit is U+0000, which would end a
// NUL-terminated text at once.
QString allBytesText(const std::array<char16_t, 256>& units) {
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

QByteArray allBytes() {
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}

// Comparing names instead of characters makes a failure print something like U+20AC, readable even
// for control characters.
QString unitName(char16_t u) {
    return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class AnsiCodePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mapsEachByteBothWays_data();
    void mapsEachByteBothWays();
    void convertsAllBytesAtOnce();
    void refusesCharactersWithoutByte_data();
    void refusesCharactersWithoutByte();

private:
    std::array<char16_t, 256> units_{};
};

void AnsiCodePageTest::initTestCase() {
#ifdef Q_OS_WIN
    // On Windows the code page depends on the system's setting, so a missing table is a reason to
    // skip there and a failure elsewhere.
    if (!AnsiCodePage::singleByteTable())
        QSKIP("the ANSI code page here is not Windows-1252");
#endif
    QVERIFY(AnsiCodePage::singleByteTable());
    const auto units = reference();
    if (!units)
        QSKIP("Qt has no windows-1252 converter to compare with (built without ICU)");
    units_ = *units;
}

void AnsiCodePageTest::mapsEachByteBothWays_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unit");
    for (int b = 0; b < 256; ++b)
        QTest::addRow("0x%02X", b) << b << int(units_[b]);
}

void AnsiCodePageTest::mapsEachByteBothWays() {
    QFETCH(int, byte);
    QFETCH(int, unit);
    // From 0x80 up this is negative where char is signed, but the bits stay the same.
    const char b = char(byte);
    const QString character{QChar(char16_t(unit))};

    QCOMPARE(unitName((*AnsiCodePage::singleByteTable())[byte]), unitName(char16_t(unit)));
    QCOMPARE(AnsiCodePage::decode(QByteArrayView(&b, 1)), character);
    const std::optional<QByteArray> encoded = AnsiCodePage::encodeExactly(character);
    QVERIFY(encoded);
    QCOMPARE(*encoded, QByteArray(1, b));
}

void AnsiCodePageTest::convertsAllBytesAtOnce() {
    const QString text = allBytesText(units_);
    QCOMPARE(AnsiCodePage::decode(allBytes()), text);
    const std::optional<QByteArray> encoded = AnsiCodePage::encodeExactly(text);
    QVERIFY(encoded);
    QCOMPARE(*encoded, allBytes());
}

void AnsiCodePageTest::refusesCharactersWithoutByte_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("U+0100, just past Latin-1") << QStringLiteral("\u0100");
    QTest::newRow("U+20AD, next to the euro sign") << QStringLiteral("\u20AD");
    QTest::newRow("U+FFFD, replacement character") << QStringLiteral("\uFFFD");
    // Passing the value through as a byte would give 0x80 and come back as the euro sign. U+0081,
    // by contrast, does have its own byte.
    QTest::newRow("U+0080, its byte holds the euro sign") << QStringLiteral("\u0080");
    QTest::newRow("U+009F, its byte holds Y with diaeresis") << QStringLiteral("\u009F");
    QTest::newRow("lone high surrogate") << QString(QChar(char16_t(0xD83D)));
    // A single character without a byte refuses the whole text; no partial result comes back.
    QTest::newRow("one such character amid encodable text")
        << QStringLiteral("caf\u00E9 \u2013 \u0100 \u20AC");
}

void AnsiCodePageTest::refusesCharactersWithoutByte() {
    QFETCH(QString, text);
    QVERIFY(!AnsiCodePage::encodeExactly(text));
}

QTEST_GUILESS_MAIN(AnsiCodePageTest)
#include "AnsiCodePageTest.moc"
