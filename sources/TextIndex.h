#pragma once

#include "events/TextChunk.h"
#include "sources/LineCutter.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

// What local files and fetched days share once their text is left where it
// was stored: the index a load builds block by block, and reading the
// indexed lines back as a chunk in memory.

// Bytes of one unit of the text.
std::size_t unitBytes(TextUnits units);

// Where in bytes [start, end) of p a line surely starts after a break: after
// the last LF, else after a CR that neither an LF nor NULs follow; 0 when
// no line ends there. Blocks cut there index as the whole text does.
std::size_t lastLineStart(const std::uint8_t* p, std::size_t start, std::size_t end,
                          TextUnits units);

// Cuts a text's blocks into lines and keeps their index (see TextChunk):
// each block is written over, and only the index stays.
class TextIndexer {
public:
    // narrow: as for cutChunk(). A pass reads about readBytes at a time.
    // textBytes, when known, is how long the whole text is: the index is then
    // sized once from the first block instead of grown and copied.
    TextIndexer(TextUnits units, const ByteTable* narrow, std::size_t readBytes,
                qint64 textBytes = 0);

    // Indexes the lines of bytes [start, end) of buffer, which stands at
    // byte at of the stored text and holds whole lines.
    void add(BigBuffer& buffer, std::size_t start, std::size_t end, qint64 at);
    // The chunk of every line added, read again from source.
    std::shared_ptr<TextChunk> chunk(std::shared_ptr<const LineSource> source);

private:
    int lines() const { return int(lineStarts_.size()); }

    TextUnits units_;
    const ByteTable* narrow_;
    std::uint32_t readBytes_;
    qint64 textBytes_;
    CutIndex index_;
    TextChunk::FileIndex file_;             // what the chunk keeps
    std::vector<std::uint32_t> lineStarts_; // of the lines indexed so far
    std::vector<int> scanDecoded_;
    qint64 textEnd_ = 0; // where the last line added ends
    bool tableNeeded_ = false;
};

// Fills bytes with n bytes of the stored text from offset, or throws.
using ReadStored = std::function<void(qint64 offset, std::byte* bytes, qint64 n)>;

// Lines of a text indexed by a TextIndexer, read back as a chunk in memory
// (see LineSource::read).
std::shared_ptr<const TextChunk> readIndexedLines(std::span<const std::uint32_t> starts,
                                                  const std::vector<int>& special, TextUnits units,
                                                  const ByteTable* narrow, const ByteTable* table,
                                                  const ReadStored& read);
