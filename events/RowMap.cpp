/*
 * Builds row lists and lets maps share them as they grow. A block counts the rows written to it,
 * and only the map that ends exactly there can add more in place; otherwise extended() copies into
 * a new block.
 */
#include "events/RowMap.h"

#include <algorithm>
#include <climits>
#include <new>

RowMap RowMap::ofLines(std::vector<LineIndex> lines) {
    RowMap map;
    auto block = std::make_shared<Block>();
    block->lines = std::move(lines);
    block->data = block->lines.data();
    block->capacity = int(block->lines.size());
    // No room is left, so the first extension by a row or more copies the list.
    block->used = block->capacity;
    map.count_ = block->capacity;
    map.data_ = block->data;
    map.block_ = std::move(block);
    return map;
}

RowMap RowMap::extended(std::span<const LineIndex> more) const {
    const int count = count_ + int(more.size());
    if (block_ && count <= block_->capacity) {
        int end = count_;
        // Of two maps with 100 rows in one block, the first to extend moves used on from 100; the
        // other then fails here and copies.
        if (block_->used.compare_exchange_strong(end, count)) {
            std::copy(more.begin(), more.end(), block_->data + count_);
            RowMap map = *this;
            map.count_ = count;
            return map;
        }
    }
    // Room for half as many again: a list copied per update would cost a
    // month's rows each time.
    const int capacity =
        int(std::clamp<std::int64_t>(std::int64_t(count) * 3 / 2, 1024, INT32_MAX));
    auto block = std::make_shared<Block>();
    block->grown.reset(
        static_cast<LineIndex*>(std::malloc(std::size_t(capacity) * sizeof(LineIndex))));
    if (!block->grown)
        throw std::bad_alloc();
    block->data = block->grown.get();
    block->capacity = capacity;
    block->used = count;
    // line() also answers for an unfiltered map, which becomes an explicit list here.
    for (int row = 0; row < count_; ++row)
        block->data[row] = line(row);
    std::copy(more.begin(), more.end(), block->data + count_);
    RowMap map;
    map.count_ = count;
    map.data_ = block->data;
    map.block_ = std::move(block);
    return map;
}
