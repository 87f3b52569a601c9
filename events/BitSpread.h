#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Bit runs for the passes over chunks of two widths: each store marks its own
// lines, and the marks are laid back over the chunk's lines a word at a time.
namespace bitspread {

// The n bits (0 to 64) of the bit string words that start at bit pos, as the
// low bits of the result. Reads no word past the last of those bits.
inline std::uint64_t bitsAt(const std::uint64_t* words, std::size_t pos, int n) {
    if (n == 0)
        return 0;
    const std::size_t w = pos / 64;
    const int shift = int(pos % 64);
    std::uint64_t bits = words[w] >> shift;
    if (shift != 0 && shift + n > 64)
        bits |= words[w + 1] << (64 - shift);
    return n == 64 ? bits : bits & ((std::uint64_t(1) << n) - 1);
}

// Where the low bits of source go when laid, in order, over the set bits of
// mask, a byte of the mask at a time through a table.
inline std::uint64_t spreadOver(std::uint64_t source, std::uint64_t mask) {
    struct Table {
        std::uint8_t spread[256][256];
        std::uint8_t ones[256];
        Table() {
            for (unsigned m = 0; m < 256; ++m) {
                ones[m] = std::uint8_t(std::popcount(m));
                for (unsigned s = 0; s < 256; ++s) {
                    unsigned out = 0, next = 0;
                    for (unsigned b = 0; b < 8; ++b)
                        if (m & (1u << b))
                            out |= ((s >> next++) & 1u) << b;
                    spread[m][s] = std::uint8_t(out);
                }
            }
        }
    };
    static const Table table;
    if (source == 0)
        return 0;
    std::uint64_t out = 0;
    for (int byte = 0; byte < 64 && mask; byte += 8, mask >>= 8) {
        const unsigned m = unsigned(mask & 0xFF);
        out |= std::uint64_t(table.spread[m][source & 0xFF]) << byte;
        source >>= table.ones[m];
    }
    return out;
}

} // namespace bitspread
