#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

// One character read from UTF-8, or U+FFFD for a maximal invalid sequence
// (a stray byte, or the valid start of a sequence cut short), and how many
// bytes it took.
struct Utf8Char {
    char32_t code;
    std::size_t length;
};

// Reads the character at in[0] (n > 0, in[0] >= 0x80). The range allowed for
// the second byte rules out overlong forms, surrogates and values past
// U+10FFFF.
inline Utf8Char readUtf8Char(const std::uint8_t* in, std::size_t n) {
    constexpr Utf8Char invalid{0xFFFD, 1};
    const std::uint8_t lead = in[0];
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return invalid;
    }
    char32_t code = lead & (0xFF >> (length + 1));
    std::size_t taken = 1;
    for (; taken < length && taken < n; ++taken) {
        const std::uint8_t b = in[taken];
        const bool fits = taken == 1 ? (b >= low && b <= high) : (b & 0xC0) == 0x80;
        if (!fits)
            break;
        code = (code << 6) | (b & 0x3F);
    }
    if (taken < length)
        return {0xFFFD, taken};
    return {code, length};
}

// Decodes UTF-8 leniently: each maximal invalid sequence becomes one U+FFFD
// and decoding goes on with the next byte. out must hold n code units;
// returns how many were written.
std::size_t decodeUtf8Lenient(const std::uint8_t* in, std::size_t n, char16_t* out);

QString decodeUtf8Lenient(QByteArrayView bytes);
