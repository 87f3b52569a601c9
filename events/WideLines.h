#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// Which lines of a chunk hold characters that its 8-bit text has no byte for
// (wide lines): one bit per line, plus the count of wide lines before every
// 64, so that a wide line's non-ASCII units are found without walking the
// chunk. A chunk whose lines are all wide, or none, keeps no bits at all.
class WideLines {
public:
    int lineCount() const { return lines_; }
    int wideCount() const { return wide_; }
    bool isMixed() const { return wide_ != 0 && wide_ != lines_; }

    bool isWide(int line) const {
        if (!isMixed())
            return wide_ != 0;
        return (bits_[std::size_t(line) / 64] >> (line % 64)) & 1;
    }

    // How many lines before line (which may be lineCount()) are wide.
    int wideBefore(int line) const {
        if (!isMixed())
            return wide_ != 0 ? line : 0;
        const std::size_t w = std::size_t(line) / 64;
        const int inWord = line % 64;
        const int before = int(wideBeforeWord_[w]);
        return inWord == 0 ? before
                           : before + std::popcount(bits_[w] & ((std::uint64_t(1) << inWord) - 1));
    }

    // Calls f(line) for each wide line of [first, last), in order.
    template <class F> void forEachWide(int first, int last, F f) const {
        if (!isMixed()) {
            for (int line = wide_ != 0 ? first : last; line < last; ++line)
                f(line);
            return;
        }
        for (int line = first; line < last;) {
            const int n = std::min(64 - line % 64, last - line);
            std::uint64_t word = bits_[std::size_t(line) / 64] >> (line % 64);
            if (n < 64)
                word &= (std::uint64_t(1) << n) - 1;
            for (; word; word &= word - 1)
                f(line + std::countr_zero(word));
            line += n;
        }
    }

    std::size_t bytesHeld() const {
        return bits_.capacity() * sizeof(std::uint64_t) +
               wideBeforeWord_.capacity() * sizeof(std::uint32_t);
    }

    // For the line cutter: the next line of the chunk, then the end.
    void add(bool wide);
    void addNarrow(int lines);
    void finish();

private:
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> wideBeforeWord_; // one per word of bits_, and the total
    int lines_ = 0;
    int wide_ = 0;
};
