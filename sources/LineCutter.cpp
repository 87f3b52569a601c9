#include "sources/LineCutter.h"

#include "events/EventLine.h"

#include "platform/PlatformError.h"
#include "platform/Simd.h"
#include "sources/LineMarks.h"
#include "sources/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Largest text cut at once, in code units: line counts and offsets are 32-bit.
constexpr std::size_t MaxCodeUnits = 0x7FFFFFFF;

void checkSize(std::size_t units) {
    if (units > MaxCodeUnits)
        throw PlatformError(QStringLiteral("Text too large: a file holds at most 2 GiB"));
}

// The non-ASCII units of wide lines go into one block sized for the rest of
// the input, whose untouched pages cost nothing; where address space is
// scarce, into blocks of this many code units (or one line's worth), joined
// at the end.
constexpr std::size_t WideBlockUnits = sizeof(void*) >= 8 ? MaxCodeUnits : std::size_t(8) << 20;
// Units stored the other way round are turned this many at a time.
constexpr std::size_t TurnBlockUnits = std::size_t(32) << 10;

void swapByteOrder(char16_t* units, std::size_t n) {
    std::size_t i = 0;
#ifdef TALLYGLASS_SSE2
    for (; i + 8 <= n; i += 8) {
        auto* p = reinterpret_cast<__m128i*>(units + i);
        const __m128i v = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
#endif
    for (; i < n; ++i)
        units[i] = char16_t((units[i] >> 8) | (units[i] << 8));
}

// What the units of the input are: bytes of a code page, kept as they are;
// UTF-8 bytes; or UTF-16 code units.
enum class Input { CodePage, Utf8, Utf16 };

template <Input In> using UnitOf = std::conditional_t<In == Input::Utf16, char16_t, std::uint8_t>;

// Units the line loop copies to the 8-bit store as they are: for a code page
// every byte but NUL, else ASCII other than NUL.
template <Input In> bool isPlain(UnitOf<In> c) {
    if constexpr (In == Input::CodePage)
        return c != 0;
    else
        return c != 0 && c < 0x80;
}

template <class Char> bool isBreak(Char c) {
    return c == Char('\r') || c == Char('\n');
}

#ifdef TALLYGLASS_SSE2
// Per 16 bytes, one bit per byte: where CR or LF stand, where a unit that is
// not plain stands, and where a byte has its high bit set.
struct Marks {
    unsigned breaks;
    unsigned odd;
    unsigned high;
};

template <Input In> Marks marksOf(const UnitOf<In>* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    if constexpr (In == Input::Utf16) {
        // Two bits per code unit.
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\r')),
                                            _mm_cmpeq_epi16(v, _mm_set1_epi16('\n')));
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), zero);
        const __m128i odd =
            _mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_xor_si128(ascii, _mm_set1_epi8(-1)));
        return {unsigned(_mm_movemask_epi8(breaks)), unsigned(_mm_movemask_epi8(odd)), 0};
    } else {
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        const unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        return {unsigned(_mm_movemask_epi8(breaks)), In == Input::CodePage ? nul : nul | high,
                high};
    }
}
#endif

// Where the first CR or LF in p[0, n) stands (n when none), and the first
// unit before it that is not plain (the break when none).
struct LineScan {
    std::size_t end;
    std::size_t firstOdd;
};

// For a code page, also ors into *high a value with bit 7 set when some byte
// looked at has it, so that bytes that are all ASCII skip the table check.
template <Input In> LineScan scanLine(const UnitOf<In>* p, std::size_t n, unsigned* high) {
    using Char = UnitOf<In>;
    std::size_t i = 0;
    std::size_t firstOdd = std::size_t(-1);
#ifdef TALLYGLASS_SSE2
    constexpr std::size_t Step = 16 / sizeof(Char);
    for (; i + Step <= n; i += Step) {
        const Marks m = marksOf<In>(p + i);
        if constexpr (In == Input::CodePage)
            *high |= m.high ? 0x80 : 0;
        if (firstOdd == std::size_t(-1) && m.odd)
            firstOdd = i + unsigned(std::countr_zero(m.odd)) / sizeof(Char);
        if (m.breaks) {
            const std::size_t end = i + unsigned(std::countr_zero(m.breaks)) / sizeof(Char);
            return {end, std::min(firstOdd, end)};
        }
    }
#endif
    for (; i < n && !isBreak(p[i]); ++i) {
        if constexpr (In == Input::CodePage)
            *high |= p[i];
        if (firstOdd == std::size_t(-1) && !isPlain<In>(p[i]))
            firstOdd = i;
    }
    return {i, std::min(firstOdd, i)};
}

// How many units at the start of p[0, n) are plain.
template <Input In> std::size_t plainRun(const UnitOf<In>* p, std::size_t n) {
    std::size_t i = 0;
#ifdef TALLYGLASS_SSE2
    constexpr std::size_t Step = 16 / sizeof(UnitOf<In>);
    for (; i + Step <= n; i += Step)
        if (const unsigned odd = marksOf<In>(p + i).odd)
            return i + unsigned(std::countr_zero(odd)) / sizeof(UnitOf<In>);
#endif
    while (i < n && isPlain<In>(p[i]))
        ++i;
    return i;
}

// The line marks (see LineMarks.h) of the n < 64 units at p: one word, and
// whether some byte has its high bit set.
template <Input In>
bool marksOfFew(const UnitOf<In>* p, std::size_t n, std::uint64_t& breaks, std::uint64_t& odd) {
    breaks = odd = 0;
    unsigned high = 0;
    for (std::size_t k = 0; k < n; ++k) {
        breaks |= std::uint64_t(isBreak(p[k])) << k;
        odd |= std::uint64_t(!isPlain<In>(p[k])) << k;
        high |= p[k];
    }
    return In == Input::CodePage && (high & 0x80);
}

constexpr MarkedUnits markedUnits(Input in) {
    return in == Input::CodePage ? MarkedUnits::CodePage
           : in == Input::Utf8   ? MarkedUnits::Utf8
                                 : MarkedUnits::Utf16;
}

// Copies n plain units to bytes at out. out may lie inside the input as long
// as it does not run ahead of it: every unit is read before its byte is
// written.
inline void copyPlain(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    if (n) // an empty file has no buffer at all
        std::memmove(out, in, n);
}

// Of UTF-16 units, a unit other than ASCII becomes the placeholder: all a
// scan for ASCII needs of a line it reads undecoded (see ReadFor).
inline void copyPlain(std::uint8_t* out, const char16_t* in, std::size_t n) {
    std::size_t i = 0;
#ifdef TALLYGLASS_SSE2
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i placeholder = _mm_set1_epi16(LineText::Placeholder);
    const auto narrowed = [&](__m128i v) {
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, notAscii), _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, placeholder));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(narrowed(a), narrowed(b)));
    }
#endif
    for (; i < n; ++i)
        out[i] = in[i] < 0x80 ? std::uint8_t(in[i]) : LineText::Placeholder;
}

bool readsAsLatin1(const std::uint8_t* p, std::size_t n, const ByteTable& table) {
    for (std::size_t i = 0; i < n; ++i)
        if (table[p[i]] != char16_t(p[i]))
            return false;
    return true;
}

// One character of the input and the units it takes there.
struct Read {
    char32_t code;
    std::size_t length;
};

inline Read readChar(const std::uint8_t* p, std::size_t n) {
    const Utf8Char c = readUtf8Char(p, n);
    return {c.code, c.length};
}

inline Read readChar(const char16_t* p, std::size_t) {
    return {*p, 1};
}

// Where a wide line's rest goes: a byte per code unit to bytes, the unit
// itself where it is ASCII and a placeholder where it is not, whose unit goes
// to units. NULs are dropped. bytes may lie inside the input as long as it
// does not run ahead of it: no unit gives more than one byte, and every
// input unit is read before its byte is written.
struct WideOut {
    std::uint8_t* bytes;
    char16_t* units;

    void put(char16_t u) {
        if (u < 0x80) {
            *bytes = std::uint8_t(u);
            bytes += u != 0;
        } else {
            *bytes++ = LineText::Placeholder;
            *units++ = u;
        }
    }
};

// UTF-8, decoded as decodeUtf8Lenient does; ASCII sixteen bytes at a time.
inline void putWide(const std::uint8_t* p, std::size_t n, WideOut& out) {
    std::size_t i = 0;
    while (i < n) {
#ifdef TALLYGLASS_SSE2
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_setzero_si128()))))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.bytes), v);
            out.bytes += 16;
            i += 16;
        }
        if (i >= n)
            break;
#endif
        if (p[i] < 0x80) {
            out.put(p[i++]);
            continue;
        }
        const Utf8Char c = readUtf8Char(p + i, n - i);
        i += c.length;
        if (c.code >= 0x10000) {
            out.put(char16_t(0xD800 + ((c.code - 0x10000) >> 10)));
            out.put(char16_t(0xDC00 + ((c.code - 0x10000) & 0x3FF)));
        } else {
            out.put(char16_t(c.code));
        }
    }
}

// UTF-16 code units; ASCII eight at a time.
inline void putWide(const char16_t* p, std::size_t n, WideOut& out) {
    std::size_t i = 0;
#ifdef TALLYGLASS_SSE2
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i zero = _mm_setzero_si128();
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), zero);
        const __m128i nul = _mm_cmpeq_epi16(v, zero);
        if (_mm_movemask_epi8(_mm_andnot_si128(nul, ascii)) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out.bytes), _mm_packus_epi16(v, v));
            out.bytes += 8;
        } else {
            for (std::size_t k = i; k < i + 8; ++k)
                out.put(p[k]);
        }
    }
#endif
    for (; i < n; ++i)
        out.put(p[i]);
}

// The one line loop. Plain units are copied to the 8-bit store as they are;
// a line that holds other units is decoded a character at a time, and
// becomes a wide line at the first character the 8-bit store cannot hold.
template <Input In> class Cutter {
    using Char = UnitOf<In>;

public:
    // narrow: the code page of the bytes for Input::CodePage, else the one
    // the 8-bit store holds characters in. swapped: the units are stored
    // with their bytes the other way round.
    Cutter(BigBuffer& buffer, std::size_t start, std::size_t end, const ByteTable* narrow,
           bool swapped, CutIndex* index = nullptr)
        : buffer_(buffer)
        , in_(reinterpret_cast<const Char*>(buffer.data()))
        , start_(start)
        , end_(end)
        , ready_(swapped ? start : end)
        , narrow_(reinterpret_cast<std::uint8_t*>(buffer.data()))
        , table_(narrow)
        , inverse_(In == Input::CodePage ? nullptr : &ByteTableInverse::of(narrow))
        , index_(index) {
        // Generous: reserved but untouched pages cost no memory.
        if (!index_)
            narrowOffsets_.reserve((end - start) / 32 + 2);
        narrowOffsets_.push_back(0);
    }

    void cut() {
        std::size_t r = start_;
        for (;;) {
            lineStart_ = r;
            LineScan scan = scanLine<In>(in_ + r, ready_ - r, &high_);
            while (r + scan.end == ready_ && ready_ < end_) {
                turnAhead(r);
                scan = scanLine<In>(in_ + r, ready_ - r, &high_);
            }
            const std::size_t j = r + scan.end;
            const bool last = j == end_;
            lineSpecial_ = scan.firstOdd != scan.end;
            copyPlain(narrow_ + written_, in_ + r, scan.firstOdd);
            if (!lineSpecial_) {
                written_ += j - r;
                if (!last || j > r)
                    endLine(false);
            } else {
                decodeLine(r, r + scan.firstOdd, j, last);
            }
            if (last)
                break;
            r = skipBreak(j);
        }
    }

    // Cuts the lines as cut() does, keeping only their index. Breaks and
    // units that are not plain are found 64 units at a time ahead of the
    // lines, so that a plain line costs little more than its bookkeeping.
    void index() {
        std::size_t r = start_;
        for (;;) {
            lineStart_ = r;
            // An index keeps no text: each line's 8-bit text is written where
            // the line stands, which for bytes as they stand means not at all.
            written_ = r;
            const LineScan scan = findBreak(r);
            const std::size_t j = scan.end;
            const bool last = j == end_;
            lineSpecial_ = scan.firstOdd != j;
            // A scan for ASCII reads a UTF-16 line a byte a unit, and a UTF-8
            // line whose Time and the unit after it are ASCII (which puts its
            // fields where its characters do) as its bytes, unless it holds a
            // NUL or, in UTF-8, is too long to read whole.
            lineScanDecoded_ =
                lineSpecial_ &&
                (In == Input::CodePage ||
                 (In == Input::Utf8 && (scan.firstOdd - r <= std::size_t(TimeLength) ||
                                        j - r > std::size_t(MaxDescriptionLength))));
            if (!indexLine(r, scan.firstOdd, j, last)) {
                lineScanDecoded_ = true; // a NUL
                copyPlain(narrow_ + written_, in_ + r, scan.firstOdd - r);
                decodeLine(r, scan.firstOdd, j, last);
            }
            if (last)
                break;
            r = skipBreak(j);
        }
    }

    // Lines whose starts are known, each running to the next start, break
    // and all. Lines marked special are decoded as cut() decodes them and
    // padded with LF to the next start; the others stay as they stand (UTF-16
    // narrowed), so that the offsets are the starts and a line's text ends
    // before the CR or LF at its end.
    void cutKnown(std::vector<std::uint32_t> starts, const std::vector<int>& special) {
        keepBreaks_ = true;
        while (ready_ < end_) // the whole text, first
            turnAhead(ready_);
        const int count = int(starts.size()) - 1;
        int plainFrom = 0; // the first line not taken yet
        // Lines [plainFrom, to) stay as they stand, all at once.
        const auto takePlain = [&](int to) {
            if (to <= plainFrom)
                return;
            const std::size_t from = starts[std::size_t(plainFrom)];
            if constexpr (In == Input::Utf16)
                copyPlain(narrow_ + from, in_ + from, starts[std::size_t(to)] - from);
            wideLines_.addNarrow(to - plainFrom);
            minutes_.addUnknown(to - plainFrom);
        };
        for (const int k : special) {
            takePlain(k);
            plainFrom = k + 1;
            const std::size_t r = starts[std::size_t(k)];
            lineNext_ = starts[std::size_t(k) + 1];
            written_ = r;
            std::size_t j = lineNext_;
            while (j > r &&
                   (in_[j - 1] == Char('\r') || in_[j - 1] == Char('\n') || in_[j - 1] == 0))
                --j;
            const std::size_t plain = plainRun<In>(in_ + r, j - r);
            copyPlain(narrow_ + r, in_ + r, plain);
            decodeLine(r, r + plain, j, false);
        }
        takePlain(count);
        written_ = starts.back();
        narrowOffsets_ = std::move(starts);
    }

    // The lines cut, as a chunk that holds them in the buffer, read through
    // table (the table they need when null).
    std::shared_ptr<TextChunk> chunk(std::optional<const ByteTable*> table) {
        buffer_.shrink(written_);
        TextChunk::Store wide = joinWide();
        wideLines_.finish();
        return TextChunk::fromParts({std::move(buffer_), std::move(narrowOffsets_)},
                                    std::move(wide), std::move(wideLines_), std::move(minutes_),
                                    table ? *table : (tableNeeded() ? table_ : nullptr));
    }

    // What an index keeps of the lines cut.
    void summarize() {
        index_->lines = indexedLines_;
        // Where the text ends: NULs after the last break make no line.
        const bool lastCut = !index_->lineStarts.empty() && index_->lineStarts.back() == lineStart_;
        index_->lineStarts.push_back(std::uint32_t(lastCut ? end_ : lineStart_));
        index_->mayHoldWide = indexedWide_;
        index_->tableNeeded = tableNeeded();
        index_->minutes = std::move(minutes_);
    }

private:
    struct WideBlock {
        BigBuffer text;
        std::vector<std::uint32_t> offsets{0};
        std::size_t used = 0; // code units
        char16_t* data() { return reinterpret_cast<char16_t*>(text.data()); }
    };

    // Turns the units after ready_ into the machine's order, a block at a
    // time while the block is in the cache; a long line takes more at once.
    void turnAhead(std::size_t r) {
        if constexpr (sizeof(Char) == sizeof(char16_t)) {
            const std::size_t to = std::min(end_, ready_ + std::max(TurnBlockUnits, ready_ - r));
            swapByteOrder(reinterpret_cast<char16_t*>(buffer_.data()) + ready_, to - ready_);
            ready_ = to;
        }
    }

    // Where the line after the break at j starts: past CR LF as one break,
    // and past NULs after a CR, which make the line before it special.
    std::size_t skipBreak(std::size_t j) {
        const Char c = in_[j];
        std::size_t r = j + 1;
        if (c == Char('\r')) {
            const std::size_t cr = r;
            while (r < end_ && unitAt(r) == 0)
                ++r;
            if (index_ && r > cr &&
                (index_->special.empty() || index_->special.back() != indexedLines_ - 1))
                index_->special.push_back(indexedLines_ - 1);
            if (r < end_ && unitAt(r) == Char('\n'))
                ++r;
        }
        return r;
    }

    // Where the first break at or after unit i stands (end_ when none), and
    // the first unit from i before it that is not plain (the break when none).
    LineScan findBreak(std::size_t i) {
        std::size_t firstOdd = std::size_t(-1);
        for (;;) {
            if (i >= markedTo_) {
                if (i == end_)
                    return {end_, std::min(firstOdd, end_)};
                mark(i);
            }
            const std::size_t w = (i - markedFrom_) / 64;
            const unsigned shift = unsigned(i - markedFrom_) % 64;
            const std::uint64_t breaks = breakMarks_[w] >> shift;
            const std::uint64_t odd = oddMarks_[w] >> shift;
            if (firstOdd == std::size_t(-1) && odd)
                firstOdd = i + unsigned(std::countr_zero(odd));
            if (breaks) {
                const std::size_t end = i + unsigned(std::countr_zero(breaks));
                return {end, std::min(firstOdd, end)};
            }
            i = std::min(markedTo_, i - shift + 64);
        }
    }

    // Marks the units from i on, turned first where they are stored the
    // other way round.
    void mark(std::size_t i) {
        const std::size_t to = std::min(end_, i + MarkedWords * 64);
        while (ready_ < to)
            turnAhead(i);
        const std::size_t words = (to - i) / 64;
        bool high = marker_(in_ + i, words, breakMarks_, oddMarks_);
        if (const std::size_t rest = (to - i) % 64)
            high |=
                marksOfFew<In>(in_ + i + words * 64, rest, breakMarks_[words], oddMarks_[words]);
        markedFrom_ = i;
        markedTo_ = to;
        high_ |= high ? 0x80 : 0;
    }

    bool holdsNul(std::size_t i, std::size_t j) const {
        if constexpr (In == Input::Utf16) {
#ifdef TALLYGLASS_SSE2
            // Eight units a step: a line in another script is looked at whole.
            for (; i + 8 <= j; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_ + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())))
                    return true;
            }
#endif
            return std::find(in_ + i, in_ + j, Char(0)) != in_ + j;
        } else {
            return std::memchr(in_ + i, 0, j - i) != nullptr;
        }
    }

    // An index needs of a line without NULs its minute, which its first
    // units give as they stand (a unit other than ASCII is no digit, decoded
    // or not), and whether it is wide or needs the table, which its
    // characters up to the first without a byte tell, as decodeLine() finds.
    // The units that are not plain from i on stand at i and in the marks.
    // Returns false, having kept nothing, for a line that holds a NUL.
    bool indexLine(std::size_t r, std::size_t i, std::size_t j, bool last) {
        bool wide = false;
        if constexpr (In == Input::CodePage) {
            if (i < j) // only a NUL is not plain
                return false;
        } else if (tableNeeded_ || !table_) {
            // Once the table is known to be needed (or Latin-1 needs none),
            // the characters tell nothing more than that the line may be wide.
            if (i < j && holdsNul(i, j))
                return false;
            wide = i < j;
        } else {
            while (i < j) {
                if (in_[i] == 0)
                    return false;
                const Read c = readChar(in_ + i, j - i);
                wide = c.code > 0xFFFF || !inverse_->has(char16_t(c.code));
                if (wide) {
                    if (holdsNul(i, j))
                        return false;
                    break;
                }
                tableNeeded_ |= char32_t(inverse_->byteOf(char16_t(c.code))) != c.code;
                i = nextOdd(i + c.length, j);
            }
        }
        // Written over the line's own first units, so only once they were read.
        if constexpr (In == Input::Utf16) {
            const std::size_t n = std::min(j - r, std::size_t(TimeLength));
            for (std::size_t k = 0; k < n; ++k)
                narrow_[r + k] =
                    in_[r + k] < 0x80 ? std::uint8_t(in_[r + k]) : LineText::Placeholder;
        }
        written_ = j;
        if (!last || j > r)
            indexEntry(wide);
        return true;
    }

    // The first unit of [i, j) that is not plain (j when none), from the
    // marks where they still hold i.
    std::size_t nextOdd(std::size_t i, std::size_t j) const {
        if (i < markedFrom_)
            return i + plainRun<In>(in_ + i, j - i);
        while (i < j) {
            const unsigned shift = unsigned(i - markedFrom_) % 64;
            if (const std::uint64_t odd = oddMarks_[(i - markedFrom_) / 64] >> shift)
                return std::min(j, i + unsigned(std::countr_zero(odd)));
            i += 64 - shift;
        }
        return j;
    }

    // The unit at i, which is at most ready_.
    Char unitAt(std::size_t i) {
        if (i == ready_)
            turnAhead(i);
        return in_[i];
    }

    // Writes the line in[r, j), whose plain start up to i is copied already,
    // narrow while its characters have bytes, and as a wide line from the
    // first that has none.
    void decodeLine(std::size_t r, std::size_t i, std::size_t j, bool last) {
        const std::size_t lineStart = written_;
        written_ += i - r;
        if constexpr (In == Input::CodePage) {
            // Only NULs end a plain run of code page bytes. Text that holds many
            // (UTF-16 sent as single bytes) drops them without a branch.
            if (j - i > 64) {
                written_ = dropNuls(i, j);
                i = j;
            }
        }
        while (i < j) {
            const std::size_t n = plainRun<In>(in_ + i, j - i);
            copyPlain(narrow_ + written_, in_ + i, n);
            written_ += n;
            i += n;
            if (i == j)
                break;
            // A NUL is dropped; in code page bytes nothing else ends a plain run.
            if (In == Input::CodePage || in_[i] == 0) {
                ++i;
                continue;
            }
            if constexpr (In != Input::CodePage) {
                const Read c = readChar(in_ + i, j - i);
                if (c.code > 0xFFFF || !inverse_->has(char16_t(c.code))) {
                    writeWide(lineStart, i, r, j);
                    return;
                }
                const std::uint8_t b = inverse_->byteOf(char16_t(c.code));
                narrow_[written_++] = b;
                tableNeeded_ |= char32_t(b) != c.code;
                i += c.length;
            }
        }
        if (!last || written_ > lineStart)
            endLine(false);
    }

    // Copies the code page bytes in[i, j) but their NULs to the 8-bit store;
    // returns where the store's text then ends.
    std::size_t dropNuls(std::size_t i, std::size_t j) {
        std::uint8_t* out = narrow_ + written_;
        const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(in_);
#ifdef TALLYGLASS_SSE2
        // Blocks without a NUL, and blocks of ASCII in UTF-16 order (a NUL
        // after every byte), go whole; a block read is written only after.
        while (i + 16 <= j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const unsigned nuls =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
            if (nuls == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                out += 16;
            } else if (nuls == 0xAAAA) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
                out += 8;
            } else {
                // NULs elsewhere: byte by byte, one byte only where that puts
                // them back on odd bytes.
                const std::size_t n = nuls == 0x5555 ? 1 : 16;
                for (std::size_t k = 0; k < n; ++k) {
                    const std::uint8_t c = in[i + k];
                    *out = c;
                    out += c != 0;
                }
                i += n;
                continue;
            }
            i += 16;
        }
#endif
        for (; i < j; ++i) {
            const std::uint8_t c = in[i]; // read before the write, which may land on it
            *out = c;
            out += c != 0;
        }
        return std::size_t(out - narrow_);
    }

    // The line whose 8-bit part so far is narrow_[lineStart, written_), and
    // whose rest is in[i, j), holds a character with no byte: it stays in
    // the 8-bit text with a placeholder for each non-ASCII unit, whose units
    // go to the wide block in order.
    void writeWide(std::size_t lineStart, std::size_t i, std::size_t r, std::size_t j) {
        WideBlock& block = blockFor(j - r, r);
        WideOut out{narrow_ + written_, block.data() + block.used};
        for (std::size_t k = lineStart; k < written_; ++k)
            if (const std::uint8_t b = narrow_[k]; b >= 0x80) {
                *out.units++ = table_ ? (*table_)[b] : char16_t(b);
                narrow_[k] = LineText::Placeholder;
            }
        putWide(in_ + i, j - i, out);
        written_ = std::size_t(out.bytes - narrow_);
        block.used = std::size_t(out.units - block.data());
        block.offsets.push_back(std::uint32_t(block.used));
        endLine(true);
    }

    WideBlock& blockFor(std::size_t units, std::size_t r) {
        if (index_) {
            // An index keeps no units: one line's worth is written and dropped.
            if (wide_.empty())
                wide_.emplace_back();
            WideBlock& scratch = wide_.back();
            if (scratch.text.size() < units * sizeof(char16_t))
                scratch.text = BigBuffer(units * sizeof(char16_t));
            scratch.used = 0;
            scratch.offsets.resize(1);
            return scratch;
        }
        if (wide_.empty() ||
            wide_.back().text.size() / sizeof(char16_t) - wide_.back().used < units) {
            // The rest of the input gives at most one unit per unit.
            const std::size_t size = std::max(units, std::min(WideBlockUnits, end_ - r));
            wide_.emplace_back().text = BigBuffer(size * sizeof(char16_t));
        }
        return wide_.back();
    }

    void endLine(bool wide) {
        if (keepBreaks_) {
            std::fill(narrow_ + written_, narrow_ + lineNext_, std::uint8_t('\n'));
            written_ = lineNext_;
            minutes_.addUnknown();
            wideLines_.add(wide);
            return;
        }
        if (index_) {
            indexEntry(wide);
            return;
        }
        minutes_.add(narrow_ + narrowOffsets_.back(), written_ - narrowOffsets_.back());
        narrowOffsets_.push_back(std::uint32_t(written_));
        wideLines_.add(wide);
    }

    // What an index keeps of the line cut.
    void indexEntry(bool wide) {
        if (lineSpecial_)
            index_->special.push_back(indexedLines_);
        if (lineScanDecoded_)
            index_->scanDecoded.push_back(indexedLines_);
        index_->lineStarts.push_back(std::uint32_t(lineStart_));
        minutes_.add(narrow_ + lineStart_, written_ - lineStart_);
        ++indexedLines_;
        indexedWide_ |= wide;
    }

    // The non-ASCII units of the wide lines as one store.
    TextChunk::Store joinWide() {
        if (wide_.empty())
            return {};
        if (wide_.size() == 1) {
            WideBlock& block = wide_.front();
            block.text.shrink(block.used * sizeof(char16_t));
            return {std::move(block.text), std::move(block.offsets)};
        }
        std::size_t units = 0;
        for (const WideBlock& block : wide_)
            units += block.used;
        TextChunk::Store store{BigBuffer(units * sizeof(char16_t)), {0}};
        store.offsets.reserve(std::size_t(wideLines_.wideCount()) + 1);
        auto* out = reinterpret_cast<char16_t*>(store.text.data());
        for (WideBlock& block : wide_) {
            const std::uint32_t base = store.offsets.back();
            std::memcpy(out + base, block.data(), block.used * sizeof(char16_t));
            for (std::size_t k = 1; k < block.offsets.size(); ++k)
                store.offsets.push_back(base + block.offsets[k]);
            block = {};
        }
        return store;
    }

    bool tableNeeded() const {
        if constexpr (In == Input::CodePage)
            return table_ && (high_ & 0x80) && !readsAsLatin1(narrow_, written_, *table_);
        return tableNeeded_;
    }

    BigBuffer& buffer_;
    const Char* in_;
    std::size_t start_;
    std::size_t end_;
    std::size_t ready_; // units before it are in the machine's order
    std::uint8_t* narrow_;
    std::size_t written_ = 0;
    std::vector<std::uint32_t> narrowOffsets_;
    LineMinutes minutes_; // of every line, in order
    WideLines wideLines_;
    const ByteTable* table_;
    const ByteTableInverse* inverse_; // null for a code page
    bool tableNeeded_ = false;
    unsigned high_ = 0; // bit 7 set once a code page byte had it
    std::vector<WideBlock> wide_;
    CutIndex* index_;
    std::size_t lineStart_ = 0;    // of the line being cut
    bool lineSpecial_ = false;     // it is not its units as they stand
    bool lineScanDecoded_ = false; // a scan for ASCII must decode it too
    bool keepBreaks_ = false;      // cutKnown()
    std::size_t lineNext_ = 0;     // where the next line starts, for cutKnown()
    // index(): the lines so far and the wide ones among them, and the marks
    // of units [markedFrom_, markedTo_), 64 a word.
    int indexedLines_ = 0;
    bool indexedWide_ = false;
    static constexpr std::size_t MarkedWords = 32;
    MarkUnits marker_ = unitMarker(markedUnits(In));
    std::size_t markedFrom_ = 0;
    std::size_t markedTo_ = 0;
    std::uint64_t breakMarks_[MarkedWords];
    std::uint64_t oddMarks_[MarkedWords];
};

// Calls make(cutter) with a cutter of units over buffer [start, end).
template <class Make>
decltype(auto) withCutter(TextUnits units, BigBuffer& buffer, std::size_t start, std::size_t end,
                          const ByteTable* narrow, CutIndex* index, Make make) {
    checkSize(end - start);
    switch (units) {
    case TextUnits::CodePage: {
        Cutter<Input::CodePage> cutter(buffer, start, end, narrow, false, index);
        return make(cutter);
    }
    case TextUnits::Utf8: {
        Cutter<Input::Utf8> cutter(buffer, start, end, narrow, false, index);
        return make(cutter);
    }
    case TextUnits::Utf16:
    case TextUnits::Utf16Swapped:
        break;
    }
    Cutter<Input::Utf16> cutter(buffer, start, end, narrow, units == TextUnits::Utf16Swapped,
                                index);
    return make(cutter);
}

} // namespace

std::shared_ptr<TextChunk> cutChunk(TextUnits units, BigBuffer buffer, std::size_t start,
                                    std::size_t end, const ByteTable* narrow,
                                    std::optional<const ByteTable*> table) {
    return withCutter(units, buffer, start, end, narrow, nullptr, [&](auto& cutter) {
        cutter.cut();
        return cutter.chunk(table);
    });
}

std::shared_ptr<TextChunk> cutKnownLines(TextUnits units, BigBuffer buffer,
                                         std::vector<std::uint32_t> starts,
                                         const std::vector<int>& special, const ByteTable* narrow,
                                         const ByteTable* table) {
    const std::size_t start = starts.front();
    const std::size_t end = starts.back();
    return withCutter(units, buffer, start, end, narrow, nullptr, [&](auto& cutter) {
        cutter.cutKnown(std::move(starts), special);
        return cutter.chunk(table);
    });
}

void indexLines(TextUnits units, BigBuffer& buffer, std::size_t start, std::size_t end,
                const ByteTable* narrow, CutIndex& index) {
    withCutter(units, buffer, start, end, narrow, &index, [](auto& cutter) {
        cutter.index();
        cutter.summarize();
    });
}

namespace {
LineList listOf(std::shared_ptr<TextChunk> chunk) {
    LineList lines;
    lines.appendChunk(std::move(chunk));
    return lines;
}
} // namespace

LineList cutCodePageLines(BigBuffer buffer, std::size_t start, std::size_t size,
                          const ByteTable* codePage) {
    return listOf(cutChunk(TextUnits::CodePage, std::move(buffer), start, size, codePage));
}

LineList cutUtf8Lines(BigBuffer buffer, std::size_t start, std::size_t size,
                      const ByteTable* narrow) {
    return listOf(cutChunk(TextUnits::Utf8, std::move(buffer), start, size, narrow));
}

LineList cutUtf16Lines(BigBuffer buffer, std::size_t start, std::size_t end,
                       const ByteTable* narrow, bool swapped) {
    return listOf(cutChunk(swapped ? TextUnits::Utf16Swapped : TextUnits::Utf16, std::move(buffer),
                           start, end, narrow));
}

LineList cutTextLines(QString text, const ByteTable* narrow) {
    const std::size_t units = std::size_t(text.size());
    checkSize(units);
    BigBuffer storage(units * sizeof(char16_t));
    if (units)
        std::memcpy(storage.data(), text.utf16(), units * sizeof(char16_t));
    text = QString();
    return cutUtf16Lines(std::move(storage), 0, units, narrow);
}
