#include "sources/Utf8.h"

namespace {

constexpr char16_t Replacement = 0xFFFD;

bool isContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

std::size_t decodeUtf8Lenient(const std::uint8_t* in, std::size_t n, char16_t* out) {
    std::size_t r = 0;
    std::size_t w = 0;
    while (r < n) {
        const std::uint8_t lead = in[r];
        if (lead < 0x80) {
            out[w++] = lead;
            ++r;
            continue;
        }
        // Length of the sequence and the range its second byte must fall in,
        // which rules out overlong forms, surrogates and values past U+10FFFF.
        int length = 0;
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
        }
        if (length == 0) {
            out[w++] = Replacement;
            ++r;
            continue;
        }
        char32_t code = lead & (0xFF >> (length + 1));
        int taken = 1;
        for (; taken < length && r + std::size_t(taken) < n; ++taken) {
            const std::uint8_t b = in[r + std::size_t(taken)];
            const bool fits = taken == 1 ? (b >= low && b <= high) : isContinuation(b);
            if (!fits)
                break;
            code = (code << 6) | (b & 0x3F);
        }
        r += std::size_t(taken);
        if (taken < length) {
            out[w++] = Replacement;
        } else if (code >= 0x10000) {
            out[w++] = char16_t(0xD800 + ((code - 0x10000) >> 10));
            out[w++] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out[w++] = char16_t(code);
        }
    }
    return w;
}

QString decodeUtf8Lenient(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    const std::size_t units =
        decodeUtf8Lenient(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          std::size_t(bytes.size()), reinterpret_cast<char16_t*>(text.data()));
    text.truncate(qsizetype(units));
    return text;
}
