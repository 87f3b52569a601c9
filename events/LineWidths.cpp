#include "events/LineWidths.h"

#include <algorithm>

namespace {

// The place of the n-th set bit of word, counted from 0.
int nthSetBit(std::uint64_t word, int n) {
    for (; n > 0; --n)
        word &= word - 1;
    return std::countr_zero(word);
}

} // namespace

int LineWidths::lineOfWide(int index) const {
    if (!isMixed())
        return index;
    // The last word with no more wide lines before it than index holds it.
    const auto it =
        std::upper_bound(wideBeforeWord_.begin(), wideBeforeWord_.end(), std::uint32_t(index)) - 1;
    const std::size_t w = std::size_t(it - wideBeforeWord_.begin());
    return int(w * 64) + nthSetBit(bits_[w], index - int(*it));
}

int LineWidths::lineOfNarrow(int index) const {
    if (!isMixed())
        return index;
    std::size_t low = 0, high = bits_.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (int(middle * 64) - int(wideBeforeWord_[middle]) <= index)
            low = middle;
        else
            high = middle;
    }
    const int before = int(low * 64) - int(wideBeforeWord_[low]);
    return int(low * 64) + nthSetBit(~bits_[low], index - before);
}

void LineWidths::add(bool wide) {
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

void LineWidths::finish() {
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
