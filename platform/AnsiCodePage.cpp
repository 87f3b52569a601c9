/*
 * Converts 8-bit text to UTF-16 and back in the process's code page. Both directions ask
 * singleByteTable() first: with a table, each byte or code unit is converted by itself, and
 * without one Qt's converters do the work, as UTF-8 or as the system encoding. Nothing is cached,
 * so on Windows the code page is queried anew on each call.
 */
#include "platform/AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr ByteTable makeWindows1252() {
    ByteTable table{};
    for (int b = 0; b < 256; ++b)
        table[b] = char16_t(b);
    // Only 0x80 to 0x9F differ from the identity fill above: byte 0x80 becomes 0x20AC, while 0x81
    // stays 0x0081.
    constexpr char16_t c1[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
    };
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = c1[i];
    return table;
}

constexpr ByteTable Windows1252 = makeWindows1252();

std::optional<char> encodeWindows1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The remaining code units are searched for in those 32 slots: 0x20AC gives byte 0x80, and
    // 0x0100 is found nowhere.
    for (int i = 0x80; i < 0xA0; ++i)
        if (Windows1252[i] == c)
            return char(i);
    return std::nullopt;
}

#ifdef Q_OS_WIN
unsigned activeCodePage() {
    return GetACP();
}
#endif

} // namespace

namespace AnsiCodePage {

const ByteTable* singleByteTable() {
#ifdef Q_OS_WIN
    return activeCodePage() == 1252 ? &Windows1252 : nullptr;
#else
    return &Windows1252;
#endif
}

bool isUtf8() {
#ifdef Q_OS_WIN
    return activeCodePage() == 65001;
#else
    return false;
#endif
}

QString decode(QByteArrayView bytes) {
    if (const ByteTable* table = singleByteTable()) {
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = (*table)[uchar(bytes[i])];
        return text;
    }
    QStringDecoder decoder(isUtf8() ? QStringConverter::Utf8 : QStringConverter::System);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encodeExactly(QStringView text) {
    if (singleByteTable()) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Surrogates are looked up one half at a time and match no slot, so a character
            // outside the 16-bit range makes the whole text fail.
            const std::optional<char> b = encodeWindows1252(text[i].unicode());
            if (!b)
                return std::nullopt;
            bytes[i] = *b;
        }
        return bytes;
    }
    const auto encoding = isUtf8() ? QStringConverter::Utf8 : QStringConverter::System;
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    // A converter substitutes what it cannot hold; the round trip shows it.
    QStringDecoder decoder(encoding);
    if (encoder.hasError() || QString(decoder.decode(bytes)) != text)
        return std::nullopt;
    return bytes;
}

} // namespace AnsiCodePage
