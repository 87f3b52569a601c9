#pragma once

#include "events/LineMinutes.h"
#include "events/LineText.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <cstdint>
#include <memory>
#include <vector>

// One block of decoded text: whole lines back to back without their line
// breaks, plus the offset of every line. A chunk is written once by the line
// cutter (sources/LineCutter.h) and shared read-only by every list that holds
// its lines.
class TextChunk {
public:
    // Bytes: one byte per code unit, Latin-1 unless byteTable() says otherwise.
    enum class Width : std::uint8_t { Bytes, Utf16 };

    Width width() const { return width_; }
    const ByteTable* byteTable() const { return table_; }
    int lineCount() const { return int(offsets_.size()) - 1; }

    LineText line(int i) const {
        const std::uint32_t begin = offsets_[std::size_t(i)];
        const qsizetype size = qsizetype(offsets_[std::size_t(i) + 1] - begin);
        if (width_ == Width::Utf16)
            return LineText(reinterpret_cast<const char16_t*>(text_.data()) + begin, size);
        return LineText(reinterpret_cast<const std::uint8_t*>(text_.data()) + begin, size, table_);
    }

    // All lines as one run of code units, for passes that scan the whole chunk;
    // offsets()[i] is where line i starts, offsets()[lineCount()] the end.
    LineText allText() const;
    const std::vector<std::uint32_t>& offsets() const { return offsets_; }

    // The minute of each line, or null when the lines jump about in time too
    // much for that to pay.
    const LineMinutes* minutes() const { return minutes_.isKept() ? &minutes_ : nullptr; }

    std::size_t bytesHeld() const {
        return text_.size() + offsets_.size() * sizeof(std::uint32_t) +
               minutes_.runs().size() * sizeof(LineMinutes::Run);
    }

    // A chunk of text already cut: offsets[0] is 0, offsets.back() the code
    // units that text holds, and the lines hold no CR, LF or NUL.
    static std::shared_ptr<TextChunk> fromParts(BigBuffer text, std::vector<std::uint32_t> offsets,
                                                LineMinutes minutes, Width width,
                                                const ByteTable* table);

private:
    TextChunk() = default;

    BigBuffer text_;
    std::vector<std::uint32_t> offsets_;
    LineMinutes minutes_;
    Width width_ = Width::Bytes;
    const ByteTable* table_ = nullptr;
};
