#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"
#include "platform/ScratchFile.h"
#include "sources/EventLogFileText.h"
#include "sources/LineCutter.h"

#include <memory>

// A server's day leaves memory once it is fetched: its text goes to a
// scratch file and only its index stays, as a local file's does. Nobody
// else can change a scratch file, so its lines are read back unchecked.

// Bytes a fetched text goes to scratch in at once: large writes, few enough
// blocks to stay in the cache between the copy in and the indexing.
constexpr std::size_t FetchedBlockBytes = EventLogBlockBytes;

// A text that arrives in pieces, kept in scratch with only its index in
// memory (see TextChunk). Its units (as cutChunk() takes them) are gathered
// into a few blocks used again and again; while one fills, a thread of the
// work pool writes the full one before it to scratch and another indexes
// the one before that, so the text is copied once on its way and the
// receiving side waits only when the disk or the indexing falls behind.
class FetchedTextWriter {
public:
    // blockBytes: as FetchedBlockBytes (tests take a few bytes, to cut
    // lines at every place).
    FetchedTextWriter(std::shared_ptr<ScratchFile> scratch, TextUnits units,
                      const ByteTable* narrow, std::size_t blockBytes = FetchedBlockBytes);
    // Waits for the block being stored, if any.
    ~FetchedTextWriter();
    FetchedTextWriter(const FetchedTextWriter&) = delete;
    FetchedTextWriter& operator=(const FetchedTextWriter&) = delete;

    // Appends the next n bytes of the text's units. Throws PlatformError when
    // scratch cannot take the text, or what indexing an earlier block threw.
    void add(const std::byte* bytes, std::size_t n);
    // The lines of all the text added; nothing may be added after it.
    LineList finish();

private:
    struct Block;
    struct Pipeline;

    void handOver();
    BigBuffer freeBlock(std::size_t atLeast);

    std::shared_ptr<Pipeline> pipeline_;
    std::unique_ptr<Block> filling_;
};
