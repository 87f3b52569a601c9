/*
 * Turns generated text into the bytes of the chosen output encoding. Text normally travels as
 * Windows-1252, one byte a character: toCp1252 brings UTF-8 words into that form, and
 * appendEncoded writes it out in the target encoding. Names outside that set stay in UTF-8 and go
 * through appendUtf8 instead. The append functions add to the end of the caller's string and write
 * no byte order mark, which byteOrderMark supplies separately.
 */
#include "encoding.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace gen {

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes map to the C1 control of the same
// value, as Windows itself does.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F a Windows-1252 byte has the same value as its Unicode character, so only that
// range needs the table.
constexpr char16_t unicodeOf(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
}

struct Utf8Seq {
    char bytes[3];
    unsigned char len;
};

// Built on the first call and shared afterwards; initialization of a local static is thread-safe,
// so parallel callers can use it.
const std::array<Utf8Seq, 256>& utf8Table() {
    static const std::array<Utf8Seq, 256> table = [] {
        std::array<Utf8Seq, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned u = unicodeOf((unsigned char)b);
            // Byte 0xE9 is below 0x800 and becomes C3 A9; byte 0x80 maps to 0x20AC and takes three
            // bytes, E2 82 AC. No entry exceeds 0xFFFF, so three bytes are enough.
            if (u < 0x80)
                t[b] = {{char(u), 0, 0}, 1};
            else if (u < 0x800)
                t[b] = {{char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F)), 0}, 2};
            else
                t[b] = {{char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                         char(0x80 | (u & 0x3F))},
                        3};
        }
        return t;
    }();
    return table;
}

} // namespace

std::optional<Encoding> parseEncoding(std::string_view name) {
    if (name == "ansi")
        return Encoding::Ansi;
    if (name == "utf8")
        return Encoding::Utf8;
    if (name == "utf16le")
        return Encoding::Utf16le;
    if (name == "utf16be")
        return Encoding::Utf16be;
    return std::nullopt;
}

std::string_view byteOrderMark(Encoding e) {
    switch (e) {
    case Encoding::Ansi:
        return {};
    case Encoding::Utf8:
        return "\xEF\xBB\xBF";
    case Encoding::Utf16le:
        return "\xFF\xFE";
    case Encoding::Utf16be:
        return "\xFE\xFF";
    }
    return {};
}

void appendEncoded(Encoding e, std::string_view text, std::string& out) {
    switch (e) {
    case Encoding::Ansi:
        out.append(text);
        return;
    case Encoding::Utf8: {
        const auto& table = utf8Table();
        for (const char c : text) {
            // The cast matters where char is signed: a byte such as 0xE9 would otherwise be
            // negative, pass as ASCII and be a wrong index.
            if ((unsigned char)c < 0x80) {
                out.push_back(c);
            } else {
                const Utf8Seq& s = table[(unsigned char)c];
                out.append(s.bytes, s.len);
            }
        }
        return;
    }
    case Encoding::Utf16le:
    case Encoding::Utf16be: {
        const bool le = e == Encoding::Utf16le;
        std::size_t pos = out.size();
        // Each character takes exactly one 16-bit unit, so the string grows once and is filled by
        // position. "A" becomes 41 00 in little-endian order and 00 41 in big-endian.
        out.resize(pos + 2 * text.size());
        for (const char c : text) {
            const char16_t u = unicodeOf((unsigned char)c);
            out[pos + (le ? 0 : 1)] = char(u & 0xFF);
            out[pos + (le ? 1 : 0)] = char(u >> 8);
            pos += 2;
        }
        return;
    }
    }
}

// Expects complete, well-formed UTF-8: the sequence length is taken from the lead byte alone, and
// the bytes after it are read without a check. ANSI output throws whatever the text holds.
void appendUtf8(Encoding e, std::string_view utf8, std::string& out) {
    if (e == Encoding::Utf8) {
        out.append(utf8);
        return;
    }
    if (e == Encoding::Ansi)
        throw std::logic_error("text outside Windows-1252 has no ANSI form");
    const bool le = e == Encoding::Utf16le;
    auto unit = [&](unsigned u) {
        out.push_back(char(le ? u & 0xFF : u >> 8));
        out.push_back(char(le ? u >> 8 : u & 0xFF));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = (unsigned char)utf8[i];
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t u = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < len; ++k)
            u = (u << 6) | ((unsigned char)utf8[i + k] & 0x3F);
        i += len;
        if (u < 0x10000) {
            unit(unsigned(u));
        } else {
            // Above 0xFFFF a character needs a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // which splits into D83D and DE00.
            unit(0xD800 + unsigned((u - 0x10000) >> 10));
            unit(0xDC00 + unsigned((u - 0x10000) & 0x3FF));
        }
    }
}

// Every character accepted becomes one byte, so the reserved size is always enough. Anything that
// cannot be represented throws; nothing is replaced or dropped.
std::string toCp1252(std::u8string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = (unsigned char)utf8[i];
        char32_t u;
        std::size_t len;
        if (b < 0x80) {
            u = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            u = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            u = b & 0x0F;
            len = 3;
        } else {
            // Four-byte sequences end here along with stray continuation bytes; they encode
            // characters above 0xFFFF, which Windows-1252 does not have.
            throw std::invalid_argument("unsupported UTF-8 sequence in word list");
        }
        if (i + len > utf8.size())
            throw std::invalid_argument("truncated UTF-8 sequence in word list");
        for (std::size_t k = 1; k < len; ++k)
            u = (u << 6) | ((unsigned char)utf8[i + k] & 0x3F);
        i += len;

        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out.push_back(char(u));
            continue;
        }
        bool found = false;
        for (unsigned k = 0; k < 32 && !found; ++k) {
            // The second condition leaves out the five entries that stand for themselves, so
            // U+0081 is refused instead of becoming byte 0x81. U+0178, the last entry, gives 0x80
            // + 31 = 0x9F.
            if (kHigh[k] == u && kHigh[k] >= 0x100) {
                out.push_back(char(0x80 + k));
                found = true;
            }
        }
        if (!found)
            throw std::invalid_argument("character not in Windows-1252 in word list");
    }
    return out;
}

} // namespace gen
