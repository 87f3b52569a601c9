#pragma once

#include "events/BitSpread.h"

#include <bit>
#include <cstdint>
#include <vector>

// Which lines of a chunk are held in UTF-16 and which in 8 bits: one bit per
// line, plus the count of wide lines before every 64, so that a line's place
// in its store and back are found without walking the chunk. A chunk whose
// lines all have one width keeps no bits at all.
class LineWidths {
public:
    int lineCount() const { return lines_; }
    int wideCount() const { return wide_; }
    bool isMixed() const { return wide_ != 0 && wide_ != lines_; }

    bool isWide(int line) const {
        if (!isMixed())
            return wide_ != 0;
        return (bits_[std::size_t(line) / 64] >> (line % 64)) & 1;
    }

    // For a chunk of both widths: bit k set where line + k is wide, for the
    // n (at most 64) lines from line on.
    std::uint64_t wideBits(int line, int n) const {
        return bitspread::bitsAt(bits_.data(), std::size_t(line), n);
    }

    // How many lines before line (which may be lineCount()) are wide; the
    // narrow ones are the rest.
    int wideBefore(int line) const {
        if (!isMixed())
            return wide_ != 0 ? line : 0;
        const std::size_t w = std::size_t(line) / 64;
        const int inWord = line % 64;
        const int before = int(wideBeforeWord_[w]);
        return inWord == 0 ? before
                           : before + std::popcount(bits_[w] & ((std::uint64_t(1) << inWord) - 1));
    }
    int narrowBefore(int line) const { return line - wideBefore(line); }

    // The line of the chunk that is the index-th of its width.
    int lineOfWide(int index) const;
    int lineOfNarrow(int index) const;

    std::size_t bytesHeld() const {
        return bits_.capacity() * sizeof(std::uint64_t) +
               wideBeforeWord_.capacity() * sizeof(std::uint32_t);
    }

    // For the line cutter: the next line of the chunk, then the end.
    void add(bool wide);
    void finish();

private:
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> wideBeforeWord_; // one per word of bits_, and the total
    int lines_ = 0;
    int wide_ = 0;
};
