#include "events/TextChunk.h"

std::size_t TextChunk::bytesHeld() const {
    std::size_t bytes = minutes_.runs().size() * sizeof(LineMinutes::Run) + widths_.bytesHeld();
    for (const Store* s : {&text_, &nonAscii_})
        bytes += s->text.size() + s->offsets.size() * sizeof(std::uint32_t);
    return bytes;
}

std::shared_ptr<TextChunk> TextChunk::fromParts(Store text, Store nonAscii, LineWidths widths,
                                                LineMinutes minutes, const ByteTable* table) {
    Q_ASSERT(!text.offsets.empty() && text.offsets.front() == 0);
    Q_ASSERT(!nonAscii.offsets.empty() && nonAscii.offsets.front() == 0);
    Q_ASSERT(int(text.offsets.size()) - 1 == widths.lineCount());
    Q_ASSERT(int(nonAscii.offsets.size()) - 1 == widths.wideCount());
    Q_ASSERT(minutes.lineCount() == widths.lineCount());
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->text_ = std::move(text);
    chunk->nonAscii_ = std::move(nonAscii);
    chunk->widths_ = std::move(widths);
    chunk->minutes_ = std::move(minutes);
    chunk->table_ = table;
    return chunk;
}
