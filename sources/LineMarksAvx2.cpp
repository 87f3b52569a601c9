// The line marks 32 bytes at a time. This file alone is built for AVX2 and
// runs only where unitMarker() found it: it includes nothing but the
// intrinsics and defines nothing inline that another file could share.
#include "sources/LineMarks.h"

#ifdef TALLYGLASS_AVX2
#include <immintrin.h>

namespace {

inline std::uint64_t bitsOf(__m256i low, __m256i high) {
    return std::uint64_t(unsigned(_mm256_movemask_epi8(low))) |
           std::uint64_t(unsigned(_mm256_movemask_epi8(high))) << 32;
}

// As the SSE2 loop: a NUL is looked for in each word of code page bytes only
// when the word holds one.
inline bool markBytes(const void* units, std::size_t words, std::uint64_t* breaks,
                      std::uint64_t* odd, bool utf8) {
    const auto* p = static_cast<const std::uint8_t*>(units);
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    __m256i high = zero;
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        breaks[w] = bitsOf(_mm256_or_si256(_mm256_cmpeq_epi8(v0, cr), _mm256_cmpeq_epi8(v0, lf)),
                           _mm256_or_si256(_mm256_cmpeq_epi8(v1, cr), _mm256_cmpeq_epi8(v1, lf)));
        if (utf8) {
            odd[w] = bitsOf(_mm256_or_si256(_mm256_cmpeq_epi8(v0, zero), v0),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v1, zero), v1));
            continue;
        }
        high = _mm256_or_si256(high, _mm256_or_si256(v0, v1));
        if (!_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v0, v1), zero))) {
            odd[w] = 0;
            continue;
        }
        odd[w] = bitsOf(_mm256_cmpeq_epi8(v0, zero), _mm256_cmpeq_epi8(v1, zero));
    }
    return !utf8 && _mm256_movemask_epi8(high);
}

} // namespace

bool markCodePageAvx2(const void* units, std::size_t words, std::uint64_t* breaks,
                      std::uint64_t* odd) {
    return markBytes(units, words, breaks, odd, false);
}

bool markUtf8Avx2(const void* units, std::size_t words, std::uint64_t* breaks, std::uint64_t* odd) {
    return markBytes(units, words, breaks, odd, true);
}

bool markUtf16Avx2(const void* units, std::size_t words, std::uint64_t* breaks,
                   std::uint64_t* odd) {
    const auto* p = static_cast<const char16_t*>(units);
    const __m256i cr = _mm256_set1_epi16('\r');
    const __m256i lf = _mm256_set1_epi16('\n');
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i ascii = _mm256_set1_epi16(0x7E);
    const __m256i zero = _mm256_setzero_si256();
    // Two vectors of sixteen units packed to bytes, in the units' order
    // again (the pack works within each half).
    const auto packed = [](__m256i x, __m256i y) {
        return _mm256_permute4x64_epi64(_mm256_packs_epi16(x, y), 0xD8);
    };
    const auto isBreak = [&](__m256i v) {
        return _mm256_or_si256(_mm256_cmpeq_epi16(v, cr), _mm256_cmpeq_epi16(v, lf));
    };
    // A unit is plain when it less one (NUL wrapping round) is below 0x7F.
    const auto isPlain = [&](__m256i v) {
        return _mm256_cmpeq_epi16(_mm256_subs_epu16(_mm256_sub_epi16(v, one), ascii), zero);
    };
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 48));
        breaks[w] = bitsOf(packed(isBreak(v0), isBreak(v1)), packed(isBreak(v2), isBreak(v3)));
        odd[w] = ~bitsOf(packed(isPlain(v0), isPlain(v1)), packed(isPlain(v2), isPlain(v3)));
    }
    return false;
}
#endif
