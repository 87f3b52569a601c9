/*
 * Turns runs of code units into bit masks that tell where lines break and which units need a
 * closer look. unitMarker() chooses a function for the unit type, and the caller then passes it
 * whole words of 64 units, so words * 64 units must be readable and both output arrays must hold
 * that many words. The plain loop sets the rule, and the vector loops give the same bits and
 * return value. The AVX2 functions are handed out only after the processor and the system were
 * asked.
 */
#include "sources/LineMarks.h"

#include "platform/Simd.h"

#include <initializer_list>
#include <type_traits>

#ifdef TALLYGLASS_AVX2
#ifdef _MSC_VER
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace {

template <MarkedUnits Units>
using UnitOf = std::conditional_t<Units == MarkedUnits::Utf16, char16_t, std::uint8_t>;

// Each comparison gives 0 or 1, which is shifted to the unit's own place. For a word that starts
// "A\r\n" and goes on in letters, breaks is binary 110 and odd is 0.
template <MarkedUnits Units>
bool markPlain(const void* units, std::size_t words, std::uint64_t* breaks, std::uint64_t* odd) {
    const auto* p = static_cast<const UnitOf<Units>*>(units);
    unsigned high = 0;
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        std::uint64_t b = 0, o = 0;
        for (unsigned k = 0; k < 64; ++k) {
            const auto c = p[k];
            b |= std::uint64_t(c == '\r' || c == '\n') << k;
            o |= std::uint64_t(c == 0 || (Units != MarkedUnits::CodePage && c >= 0x80)) << k;
            high |= unsigned(c);
        }
        breaks[w] = b;
        odd[w] = o;
    }
    return Units == MarkedUnits::CodePage && (high & 0x80);
}

#ifdef TALLYGLASS_SSE2
// Code page bytes hold a NUL seldom: a word's NULs are looked for only when
// it holds one. UTF-8 holds characters other than ASCII too often for that.
template <MarkedUnits Units>
bool markBytesSse2(const void* units, std::size_t words, std::uint64_t* breaks,
                   std::uint64_t* odd) {
    const auto* p = static_cast<const std::uint8_t*>(units);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    __m128i high = zero;
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        // The masks are widened to 64 bits before they are joined, since an int cannot be shifted
        // by 32 or 48.
        const auto breaksOf = [&](__m128i v) {
            return std::uint64_t(unsigned(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
        };
        breaks[w] = breaksOf(v0) | breaksOf(v1) << 16 | breaksOf(v2) << 32 | breaksOf(v3) << 48;
        const auto oddOf = [&](__m128i v) {
            // movemask takes the top bit of each byte, so or-ing in the bytes themselves marks
            // those from 0x80 up without another comparison.
            const __m128i nuls = _mm_cmpeq_epi8(v, zero);
            return std::uint64_t(unsigned(
                _mm_movemask_epi8(Units == MarkedUnits::Utf8 ? _mm_or_si128(nuls, v) : nuls)));
        };
        if constexpr (Units == MarkedUnits::CodePage) {
            high = _mm_or_si128(high, _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3)));
            // The least of the four vectors, place by place, holds a zero byte only if one of the
            // 64 bytes is zero. The minimum must be unsigned: in a signed one 0x80 would be below
            // 0 and could hide a NUL.
            const __m128i least = _mm_min_epu8(_mm_min_epu8(v0, v1), _mm_min_epu8(v2, v3));
            if (!_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero))) {
                odd[w] = 0;
                continue;
            }
        }
        odd[w] = oddOf(v0) | oddOf(v1) << 16 | oddOf(v2) << 32 | oddOf(v3) << 48;
    }
    return Units == MarkedUnits::CodePage && _mm_movemask_epi8(high);
}

bool markUtf16Sse2(const void* units, std::size_t words, std::uint64_t* breaks,
                   std::uint64_t* odd) {
    const auto* p = static_cast<const char16_t*>(units);
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i one = _mm_set1_epi16(1);
    const __m128i ascii = _mm_set1_epi16(0x7E);
    const __m128i zero = _mm_setzero_si128();
    const auto isBreak = [&](__m128i v) {
        return _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf));
    };
    // A unit is plain when it less one (NUL wrapping round) is below 0x7F.
    const auto isPlain = [&](__m128i v) {
        // NUL wraps to 0xFFFF and leaves 0xFF81; 0x7F becomes 0x7E and leaves 0; 0x80 becomes 0x7F
        // and leaves 1. The subtraction saturates, so smaller units stay at 0 instead of wrapping.
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, one), ascii), zero);
    };
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        std::uint64_t b = 0, plain = 0;
        for (unsigned k = 0; k < 64; k += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 8));
            // A comparison lane is 0 or 0xFFFF, which the signed pack keeps as 0 or 0xFF. Sixteen
            // units so give sixteen mask bits, those of x in the lower eight.
            b |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(isBreak(x), isBreak(y)))))
                 << k;
            plain |=
                std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(isPlain(x), isPlain(y)))))
                << k;
        }
        breaks[w] = b;
        odd[w] = ~plain;
    }
    return false;
}
#endif

#ifdef TALLYGLASS_AVX2
// Leaf 7 is read only once leaf 0 says that it exists. xgetbv must follow the test of bit 27 of
// leaf 1, because it faults where the system has not enabled it. Its bits 1 and 2 (mask 6) tell
// that both the XMM and the YMM state are saved.
bool hasAvx2() {
    // The processor has it, and the system keeps the wide registers.
#ifdef _MSC_VER
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7)
        return false;
    __cpuid(r, 1);
    if (!(r[2] & (1 << 27)) || !(r[2] & (1 << 28)) || (_xgetbv(0) & 6) != 6)
        return false;
    __cpuidex(r, 7, 0);
    return r[1] & (1 << 5);
#else
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid(1, &a, &b, &c, &d))
        return false;
    if (!(c & (1u << 27)) || !(c & (1u << 28)))
        return false;
    unsigned xcr0 = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 6) != 6)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    return b & (1u << 5);
#endif
}
#endif

} // namespace

#ifdef TALLYGLASS_AVX2
// In LineMarksAvx2.cpp, the one file built for AVX2.
bool markCodePageAvx2(const void* units, std::size_t words, std::uint64_t* breaks,
                      std::uint64_t* odd);
bool markUtf8Avx2(const void* units, std::size_t words, std::uint64_t* breaks, std::uint64_t* odd);
bool markUtf16Avx2(const void* units, std::size_t words, std::uint64_t* breaks, std::uint64_t* odd);
#endif

// Only Plain leaves the first switch for the one at the end. The other kinds return inside it, so
// a kind that is lacking gives null and not a slower marker.
MarkUnits unitMarker(MarkedUnits units, MarkerKind kind) {
    switch (kind) {
    case MarkerKind::Plain:
        break;
    case MarkerKind::Sse2:
#ifdef TALLYGLASS_SSE2
        switch (units) {
        case MarkedUnits::CodePage:
            return markBytesSse2<MarkedUnits::CodePage>;
        case MarkedUnits::Utf8:
            return markBytesSse2<MarkedUnits::Utf8>;
        case MarkedUnits::Utf16:
            return markUtf16Sse2;
        }
#endif
        return nullptr;
    case MarkerKind::Avx2: {
#ifdef TALLYGLASS_AVX2
        // The processor is asked once per process; a local static is initialised under a guard, so
        // threads may arrive here together.
        static const bool avx2 = hasAvx2();
        if (!avx2)
            return nullptr;
        switch (units) {
        case MarkedUnits::CodePage:
            return markCodePageAvx2;
        case MarkedUnits::Utf8:
            return markUtf8Avx2;
        case MarkedUnits::Utf16:
            return markUtf16Avx2;
        }
#endif
        return nullptr;
    }
    }
    switch (units) {
    case MarkedUnits::CodePage:
        return markPlain<MarkedUnits::CodePage>;
    case MarkedUnits::Utf8:
        return markPlain<MarkedUnits::Utf8>;
    case MarkedUnits::Utf16:
        break;
    }
    return markPlain<MarkedUnits::Utf16>;
}

// A null answer moves on to the next slower kind. The plain marker exists in each build, so this
// overload does not return null.
MarkUnits unitMarker(MarkedUnits units) {
    for (const MarkerKind kind : {MarkerKind::Avx2, MarkerKind::Sse2})
        if (const MarkUnits marker = unitMarker(units, kind))
            return marker;
    return unitMarker(units, MarkerKind::Plain);
}
