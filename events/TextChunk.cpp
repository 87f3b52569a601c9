#include "events/TextChunk.h"

LineText TextChunk::allText(Width w) const {
    const Store& s = store(w);
    const qsizetype size = qsizetype(s.offsets.back());
    if (w == Width::Utf16)
        return LineText(reinterpret_cast<const char16_t*>(s.text.data()), size);
    return LineText(reinterpret_cast<const std::uint8_t*>(s.text.data()), size, table_);
}

std::size_t TextChunk::bytesHeld() const {
    std::size_t bytes = minutes_.runs().size() * sizeof(LineMinutes::Run) + widths_.bytesHeld();
    for (const Store& s : stores_)
        bytes += s.text.size() + s.offsets.size() * sizeof(std::uint32_t);
    return bytes;
}

std::shared_ptr<TextChunk> TextChunk::fromParts(Store narrow, Store wide, LineWidths widths,
                                                LineMinutes minutes, const ByteTable* table) {
    Q_ASSERT(!narrow.offsets.empty() && narrow.offsets.front() == 0);
    Q_ASSERT(!wide.offsets.empty() && wide.offsets.front() == 0);
    Q_ASSERT(int(wide.offsets.size()) - 1 == widths.wideCount());
    Q_ASSERT(int(narrow.offsets.size()) - 1 == widths.lineCount() - widths.wideCount());
    Q_ASSERT(minutes.lineCount() == widths.lineCount());
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->stores_[0] = std::move(narrow);
    chunk->stores_[1] = std::move(wide);
    chunk->widths_ = std::move(widths);
    chunk->minutes_ = std::move(minutes);
    chunk->table_ = table;
    return chunk;
}
