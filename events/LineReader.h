#pragma once

#include "events/LineList.h"

// Reads the lines of a list one after another, in ascending order (as export
// and following walk them): lines left in their file are read a block at a
// time, not a group at a time through the list's cache. Throws
// PlatformError when a file cannot be read as it was.
class LineReader {
public:
    explicit LineReader(const LineList& lines)
        : lines_(lines) {}

    // Line i of the list; valid until the next call.
    LineText line(int i);

private:
    const LineList& lines_;
    std::size_t segment_ = 0;
    TextChunk::Text text_;
    const TextChunk* readFrom_ = nullptr;
    int readEnd_ = 0; // in lines of readFrom_
};
