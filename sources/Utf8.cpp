/*
 * Turns UTF-8 into UTF-16 in one forward pass that reports no errors. ASCII runs are widened in
 * blocks and readUtf8Char() reads the rest. A character takes at least as many bytes as it gives
 * units, so n units of room suffice.
 */
#include "sources/Utf8.h"

#include <cstring>

#include "platform/Simd.h"

std::size_t decodeUtf8Lenient(const std::uint8_t* in, std::size_t n, char16_t* out) {
    std::size_t r = 0;
    std::size_t w = 0;
    while (r < n) {
#ifdef TALLYGLASS_SSE2
        // Most text is ASCII: widen sixteen bytes at a time while it lasts.
        while (r + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r));
            if (_mm_movemask_epi8(v))
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w + 8), _mm_unpackhi_epi8(v, zero));
            r += 16;
            w += 16;
        }
        // Input that the blocks use up exactly, such as 32 ASCII bytes, ends here; going on would
        // read in[n].
        if (r >= n)
            break;
#endif
        if (in[r] < 0x80) {
            out[w++] = in[r++];
            continue;
        }
        const Utf8Char c = readUtf8Char(in + r, n - r);
        r += c.length;
        if (c.code >= 0x10000) {
            // Split into a surrogate pair: U+1F680 less 0x10000 is 0xF680, giving 0xD83D and
            // 0xDE80.
            out[w++] = char16_t(0xD800 + ((c.code - 0x10000) >> 10));
            out[w++] = char16_t(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        } else {
            out[w++] = char16_t(c.code);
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
