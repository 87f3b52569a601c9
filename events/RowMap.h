#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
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
    static RowMap ofLines(std::vector<LineIndex> lines);

    // These rows, then a row for each of more, lines after the last row's.
    // Rows added to a followed log come often and few: they go into the room
    // after the shared list when no other map has taken it, so that the rows
    // before are not copied again.
    RowMap extended(std::span<const LineIndex> more) const;

    int count() const { return count_; }
    bool isAllLines() const { return identity_; }
    LineIndex line(int row) const { return identity_ ? LineIndex{row} : data_[row]; }

private:
    // A list of rows and the room after them. Each map reads only its first
    // count_; the room is written by the one extension that claims it.
    struct Block {
        std::vector<LineIndex> lines; // a filter's result, kept as it came
        // or a list made with room, whose pages count only once rows are
        // written there
        std::unique_ptr<LineIndex[], void (*)(void*)> grown{nullptr, std::free};
        LineIndex* data = nullptr;
        int capacity = 0;
        std::atomic<int> used{0}; // rows written, by any map of it
    };

    std::shared_ptr<Block> block_;
    const LineIndex* data_ = nullptr;
    int count_ = 0;
    bool identity_ = false;
};
