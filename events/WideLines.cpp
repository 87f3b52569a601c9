#include "events/WideLines.h"

void WideLines::add(bool wide) {
    if (lines_ % 64 == 0) {
        bits_.push_back(0);
        wideBeforeWord_.push_back(std::uint32_t(wide_));
    }
    if (wide) {
        bits_.back() |= std::uint64_t(1) << (lines_ % 64);
        ++wide_;
    }
    ++lines_;
}

void WideLines::addNarrow(int n) {
    while (n > 0) {
        if (lines_ % 64 == 0) {
            bits_.push_back(0);
            wideBeforeWord_.push_back(std::uint32_t(wide_));
        }
        const int inWord = std::min(n, 64 - lines_ % 64);
        lines_ += inWord;
        n -= inWord;
    }
}

void WideLines::finish() {
    if (isMixed()) {
        bits_.shrink_to_fit();
        // One count past the last word, so that the end of a chunk whose
        // lines fill their last word has a count too.
        wideBeforeWord_.push_back(std::uint32_t(wide_));
        wideBeforeWord_.shrink_to_fit();
    } else {
        bits_ = {};
        wideBeforeWord_ = {};
    }
}
