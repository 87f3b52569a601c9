#pragma once

#include <array>
#include <cstdint>

// The code unit each byte of an 8-bit code page stands for.
using ByteTable = std::array<char16_t, 256>;

// Whether table (Latin-1 when null) reads ASCII bytes as ASCII, so that a
// run of ASCII bytes is its own text.
inline bool keepsAscii(const ByteTable* table) {
    if (!table)
        return true;
    for (char16_t b = 0; b < 0x80; ++b)
        if ((*table)[b] != b)
            return false;
    return true;
}

// The way back: the byte of each code unit in a byte table, 0 where it has
// none. Code unit 0 is byte 0 in every table, but it is never asked for: NULs
// are dropped before text is stored.
class ByteTableInverse {
public:
    bool has(char16_t c) const { return byte_[c] != 0; }
    std::uint8_t byteOf(char16_t c) const { return byte_[c]; }

    // The inverse of table (Latin-1 when null), built once per table and
    // kept for the life of the process.
    static const ByteTableInverse& of(const ByteTable* table);

private:
    std::array<std::uint8_t, 0x10000> byte_{};
};
