#include "events/TextChunk.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <cstring>

#include "platform/Simd.h"

namespace {

bool isBreakOrNul(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0;
}

// Index of the first CR, LF or NUL in p[0, n), or n. Ors every byte looked at
// into *orAll, so the caller learns whether any byte had its high bit set.
std::size_t findBreakOrNul(const std::uint8_t* p, std::size_t n, std::uint8_t* orAll) {
    std::size_t i = 0;
#ifdef TALLYGLASS_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    __m128i seen = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        seen = _mm_or_si128(seen, v);
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, zero));
        const int mask = _mm_movemask_epi8(hit);
        if (mask) {
            if (_mm_movemask_epi8(seen))
                *orAll |= 0x80;
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
        }
    }
    if (_mm_movemask_epi8(seen))
        *orAll |= 0x80;
#endif
    for (; i < n; ++i) {
        const std::uint8_t c = p[i];
        *orAll |= c;
        if (c == '\r' || c == '\n' || c == 0)
            return i;
    }
    return n;
}

std::size_t findBreakOrNul(const char16_t* p, std::size_t n) {
    return std::size_t(std::find_if(p, p + n, isBreakOrNul) - p);
}

// The one cutting loop: copies the text of in[start, n) to out from position
// 0, leaving out the breaks and NULs, and records where every line starts.
// out may be the same memory as in, as writing never overtakes reading.
template <class In, class Out, class Find>
std::size_t cutInto(const In* in, std::size_t start, std::size_t n, Out* out,
                    std::vector<std::uint32_t>& offsets, LineMinutes& minutes, Find find) {
    offsets.clear();
    offsets.push_back(0);
    std::size_t r = start;
    std::size_t w = 0;
    const auto endLine = [&] {
        minutes.add(out + offsets.back(), w - offsets.back());
        offsets.push_back(std::uint32_t(w));
    };
    for (;;) {
        const std::size_t j = r + find(in + r, n - r);
        if constexpr (sizeof(In) == sizeof(Out)) {
            if (w != r && j > r)
                std::memmove(out + w, in + r, (j - r) * sizeof(Out));
        } else {
            for (std::size_t k = r; k < j; ++k)
                out[w + k - r] = Out(in[k]);
        }
        w += j - r;
        if (j == n)
            break;
        const auto c = in[j];
        r = j + 1;
        if (c == 0)
            continue;
        if (c == '\r') {
            while (r < n && in[r] == 0)
                ++r;
            if (r < n && in[r] == '\n')
                ++r;
        }
        endLine();
    }
    if (w != offsets.back())
        endLine();
    return w;
}

void reserveOffsets(std::vector<std::uint32_t>& offsets, std::size_t units) {
    // Generous: reserved but untouched pages cost no memory.
    offsets.reserve(units / 32 + 2);
}

bool readsAsLatin1(const std::uint8_t* p, std::size_t n, const ByteTable& table) {
    for (std::size_t i = 0; i < n; ++i)
        if (table[p[i]] != char16_t(p[i]))
            return false;
    return true;
}

bool allLatin1(const char16_t* p, std::size_t n) {
    char16_t orAll = 0;
    for (std::size_t i = 0; i < n; ++i)
        orAll |= p[i];
    return orAll <= 0xFF;
}

} // namespace

void LineCutter::checkSize(std::size_t units) {
    if (units > MaxCodeUnits)
        throw PlatformError(QStringLiteral("Text too large: a file holds at most 2 GiB"));
}

LineText TextChunk::allText() const {
    const qsizetype size = qsizetype(offsets_.back());
    if (width_ == Width::Utf16)
        return LineText(reinterpret_cast<const char16_t*>(text_.data()), size);
    return LineText(reinterpret_cast<const std::uint8_t*>(text_.data()), size, table_);
}

std::shared_ptr<TextChunk> TextChunk::fromParts(BigBuffer text, std::vector<std::uint32_t> offsets,
                                                LineMinutes minutes, Width width,
                                                const ByteTable* table) {
    Q_ASSERT(!offsets.empty() && offsets.front() == 0);
    Q_ASSERT(minutes.lineCount() == int(offsets.size()) - 1);
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->text_ = std::move(text);
    chunk->offsets_ = std::move(offsets);
    chunk->minutes_ = std::move(minutes);
    chunk->width_ = width;
    chunk->table_ = table;
    return chunk;
}

std::shared_ptr<TextChunk> LineCutter::cutBytes(BigBuffer buffer, std::size_t start,
                                                std::size_t size, const ByteTable* codePage) {
    checkSize(size - start);
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    auto* p = reinterpret_cast<std::uint8_t*>(buffer.data());
    std::uint8_t orAll = 0;
    reserveOffsets(chunk->offsets_, size - start);
    const std::size_t written =
        cutInto(p, start, size, p, chunk->offsets_, chunk->minutes_, [&orAll](const std::uint8_t* s, std::size_t n) {
            return findBreakOrNul(s, n, &orAll);
        });
    buffer.shrink(written);
    if (codePage && (orAll & 0x80) && !readsAsLatin1(p, written, *codePage))
        chunk->table_ = codePage;
    chunk->text_ = std::move(buffer);
    chunk->width_ = TextChunk::Width::Bytes;
    return chunk;
}

std::shared_ptr<TextChunk> LineCutter::cutUtf16(BigBuffer buffer, std::size_t start,
                                                std::size_t end) {
    checkSize(end - start);
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    auto* p = reinterpret_cast<char16_t*>(buffer.data());
    reserveOffsets(chunk->offsets_, end - start);
    const auto find = [](const char16_t* s, std::size_t n) { return findBreakOrNul(s, n); };
    std::size_t written;
    if (allLatin1(p + start, end - start)) {
        written = cutInto(p, start, end, reinterpret_cast<std::uint8_t*>(p), chunk->offsets_,
                          chunk->minutes_, find);
        chunk->width_ = TextChunk::Width::Bytes;
        buffer.shrink(written);
    } else {
        written = cutInto(p, start, end, p, chunk->offsets_, chunk->minutes_, find);
        chunk->width_ = TextChunk::Width::Utf16;
        buffer.shrink(written * sizeof(char16_t));
    }
    chunk->text_ = std::move(buffer);
    return chunk;
}

std::shared_ptr<TextChunk> LineCutter::cut(QStringView text) {
    const std::size_t units = std::size_t(text.size());
    checkSize(units);
    BigBuffer buffer(units * sizeof(char16_t));
    if (units)
        std::memcpy(buffer.data(), text.utf16(), units * sizeof(char16_t));
    return cutUtf16(std::move(buffer), 0, units);
}
