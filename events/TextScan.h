#pragma once

// The scan for a text in a chunk's code units, shared by the filter's
// include and exclude tests and by the find in the list. Everything works on
// the chunk's own storage, so lines are read without decoding.

#include "events/TextOperations.h"
#include "platform/ByteTable.h"

#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Simd.h"

namespace textscan {

constexpr std::size_t NotFound = std::size_t(-1);

template <class Char> Char foldAscii(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? Char(c | 0x20) : c;
}

// How a chunk stores its code units; a search turns its texts into the
// chunk's own storage once.
struct ByteCode {
    using Char = std::uint8_t;
    const ByteTable* table = nullptr; // null: Latin-1

    char16_t decode(Char b) const { return table ? (*table)[b] : char16_t(b); }
    std::optional<Char> encode(char16_t c) const {
        if (!table)
            return c <= 0xFF ? std::optional<Char>(Char(c)) : std::nullopt;
        for (int b = 0; b < 256; ++b)
            if ((*table)[std::size_t(b)] == c)
                return Char(b);
        return std::nullopt;
    }
};

struct WideCode {
    using Char = char16_t;
    char16_t decode(Char c) const { return c; }
    std::optional<Char> encode(char16_t c) const { return c; }
};

// Index of the first code unit where a and b differ, or n. Compares eight
// bytes at a time, the last eight overlapping the ones before.
template <class Char>
inline std::size_t firstMismatch(const Char* a, const Char* b, std::size_t n) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    const std::size_t bytes = n * sizeof(Char);
    if (std::endian::native == std::endian::little && bytes >= 8) {
        const auto differAt = [&](std::size_t i) -> std::size_t {
            std::uint64_t p, q;
            std::memcpy(&p, x + i, 8);
            std::memcpy(&q, y + i, 8);
            return p == q ? bytes : i + std::size_t(std::countr_zero(p ^ q)) / 8;
        };
        std::size_t i = 0;
        for (; i + 8 <= bytes; i += 8)
            if (const std::size_t d = differAt(i); d < bytes)
                return d / sizeof(Char);
        return (i < bytes ? differAt(bytes - 8) : bytes) / sizeof(Char);
    }
    for (std::size_t i = 0; i < bytes; ++i)
        if (x[i] != y[i])
            return i / sizeof(Char);
    return n;
}

template <class Char> bool equalUnits(const Char* a, const Char* b, std::size_t n) {
    return firstMismatch(a, b, n) == n;
}

// ASCII from most to least common in a log's descriptions, roughly: the scan
// looks for the two rarest units of a needle first.
constexpr std::string_view ByCommonness = " e0123456789taoinsrlhd.cum\",:pfg'#-wybvkxjqz";

inline int commonness(char16_t c) {
    const std::size_t at = c < 0x80 ? ByCommonness.find(char(c)) : std::string_view::npos;
    return at == std::string_view::npos ? 0 : int(ByCommonness.size() - at);
}

// A text to look for, in a chunk's storage: lower-cased when the ASCII case
// is folded, as typed otherwise.
template <class Char> struct Needle {
    std::vector<Char> text;
    bool foldCase = true;
    std::size_t rareA = 0;
    std::size_t rareB = 0;

    bool matchesAt(const Char* t) const {
        if (!foldCase)
            return equalUnits(t, text.data(), text.size());
        for (std::size_t k = 0; k < text.size(); ++k)
            if (foldAscii(t[k]) != text[k])
                return false;
        return true;
    }
};

// Nothing when the needle is empty or some unit of it has no code in the
// storage: no text of such a chunk can hold it.
template <class Code>
std::optional<Needle<typename Code::Char>> makeNeedle(const QString& entry, const Code& code,
                                                      bool foldCase = true) {
    using Char = typename Code::Char;
    const QString lowered = asciiLower(entry);
    if (lowered.isEmpty())
        return std::nullopt;
    Needle<Char> needle;
    needle.foldCase = foldCase;
    for (QChar c : foldCase ? lowered : entry) {
        const std::optional<Char> s = code.encode(c.unicode());
        if (!s)
            return std::nullopt;
        needle.text.push_back(*s);
    }
    const auto rarity = [&](std::size_t i) { return commonness(lowered[qsizetype(i)].unicode()); };
    for (std::size_t i = 1; i < needle.text.size(); ++i)
        if (rarity(i) < rarity(needle.rareA))
            needle.rareA = i;
    needle.rareB = needle.rareA;
    bool chosen = false;
    for (std::size_t i = 0; i < needle.text.size(); ++i)
        if (i != needle.rareA && (!chosen || rarity(i) < rarity(needle.rareB))) {
            needle.rareB = i;
            chosen = true;
        }
    return needle;
}

#ifdef TALLYGLASS_SSE2
template <class Char> __m128i splat(Char c) {
    if constexpr (sizeof(Char) == 1)
        return _mm_set1_epi8(char(c));
    else
        return _mm_set1_epi16(short(c));
}

template <class Char> __m128i equalLanes(__m128i a, __m128i b) {
    if constexpr (sizeof(Char) == 1)
        return _mm_cmpeq_epi8(a, b);
    else
        return _mm_cmpeq_epi16(a, b);
}

// The units that equal c once folded: for a letter, or-ing 0x20 folds both
// cases onto it and nothing else.
template <class Char> __m128i foldMask(Char c, bool foldCase) {
    return splat<Char>(Char(foldCase && c >= Char('a') && c <= Char('z') ? 0x20 : 0));
}
#endif

// First p in [from, to - needle length] where text[p...] matches the
// needle, or NotFound.
template <class Char>
std::size_t findNeedle(const Char* text, std::size_t from, std::size_t to,
                       const Needle<Char>& needle) {
    const std::size_t m = needle.text.size();
    if (to < from || to - from < m)
        return NotFound;
    const std::size_t last = to - m;
    const Char a = needle.text[needle.rareA];
    std::size_t s = from;
#ifdef TALLYGLASS_SSE2
    constexpr std::size_t lanes = 16 / sizeof(Char);
    const Char b = needle.text[needle.rareB];
    const __m128i va = splat(a), vb = splat(b);
    const __m128i fa = foldMask(a, needle.foldCase), fb = foldMask(b, needle.foldCase);
    const Char* pa = text + needle.rareA;
    const Char* pb = text + needle.rareB;
    for (; s + lanes - 1 <= last; s += lanes) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + s));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + s));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(
            equalLanes<Char>(_mm_or_si128(x, fa), va), equalLanes<Char>(_mm_or_si128(y, fb), vb))));
        if constexpr (sizeof(Char) == 2)
            mask &= 0x5555;
        while (mask) {
            const std::size_t p = s + std::size_t(std::countr_zero(mask)) / sizeof(Char);
            if (needle.matchesAt(text + p))
                return p;
            mask &= mask - 1;
        }
    }
#endif
    const bool fold = needle.foldCase;
    for (; s <= last; ++s) {
        const Char c = text[s + needle.rareA];
        if ((fold ? foldAscii(c) : c) == a && needle.matchesAt(text + s))
            return s;
    }
    return NotFound;
}

} // namespace textscan
