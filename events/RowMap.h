#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Index of a line in the event lines; kept apart from the index of a row
// shown, which a filter makes differ.
struct LineIndex {
    std::int32_t value = 0;
    auto operator<=>(const LineIndex&) const = default;
};
static_assert(sizeof(LineIndex) == 4, "a filtered row costs four bytes");

// Maps each row shown to its line: either every line in order (the
// unfiltered view, which needs no memory) or an explicit ascending list.
// Copies share the list, so work on another thread can go on reading the
// rows of a rebuild after the next one.
class RowMap {
public:
    RowMap() = default;
    static RowMap allLines(int lineCount) {
        RowMap map;
        map.count_ = lineCount;
        map.identity_ = true;
        return map;
    }
    static RowMap ofLines(std::vector<LineIndex> lines) {
        RowMap map;
        map.count_ = int(lines.size());
        map.lines_ = std::make_shared<const std::vector<LineIndex>>(std::move(lines));
        map.data_ = map.lines_->data();
        return map;
    }

    int count() const { return count_; }
    bool isAllLines() const { return identity_; }
    LineIndex line(int row) const { return identity_ ? LineIndex{row} : data_[row]; }

private:
    std::shared_ptr<const std::vector<LineIndex>> lines_;
    const LineIndex* data_ = nullptr;
    int count_ = 0;
    bool identity_ = false;
};
