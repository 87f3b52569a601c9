#include "events/TextChunk.h"

LineText TextChunk::allText() const {
    const qsizetype size = qsizetype(offsets_.back());
    if (width_ == Width::Utf16)
        return LineText(reinterpret_cast<const char16_t*>(text_.data()), size);
    return LineText(reinterpret_cast<const std::uint8_t*>(text_.data()), size, table_);
}

std::shared_ptr<TextChunk> TextChunk::fromParts(BigBuffer text, std::vector<std::uint32_t> offsets,
                                                LineMinutes minutes, Width width,
                                                const ByteTable* table) {
    Q_ASSERT(!offsets.empty() && offsets.front() == 0);
    Q_ASSERT(minutes.lineCount() == int(offsets.size()) - 1);
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->text_ = std::move(text);
    chunk->offsets_ = std::move(offsets);
    chunk->minutes_ = std::move(minutes);
    chunk->width_ = width;
    chunk->table_ = table;
    return chunk;
}
