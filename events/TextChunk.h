#pragma once

#include "events/LineMinutes.h"
#include "events/LineText.h"
#include "events/LineWidths.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <cstdint>
#include <memory>
#include <vector>

// The lines of one file (or one answer), without their line breaks, held as
// one 8-bit text: a byte per code unit, back to back, with the offset of each
// line, so that a pass reads the chunk as one text. A line with characters
// the 8-bit text has no byte for (a wide line, see LineWidths) keeps its
// ASCII there and a placeholder for each other unit, whose units are kept in
// order in a second store (see LineText's third form). A chunk is written
// once by the line cutter (sources/LineCutter.h) and shared read-only by
// every list that holds its lines.
class TextChunk {
public:
    // Code units back to back; offsets[k] is where line k starts,
    // offsets[lineCount] the end.
    struct Store {
        BigBuffer text;
        std::vector<std::uint32_t> offsets{0};
    };

    int lineCount() const { return widths_.lineCount(); }

    LineText line(int i) const {
        const std::uint32_t begin = text_.offsets[std::size_t(i)];
        const std::uint8_t* bytes = text() + begin;
        const qsizetype size = qsizetype(text_.offsets[std::size_t(i) + 1] - begin);
        if (widths_.isWide(i))
            return LineText::withNonAscii(bytes, size, nonAsciiOf(widths_.wideBefore(i)));
        return LineText(bytes, size, table_);
    }

    // The table the 8-bit text of lines that are not wide is read through;
    // null for Latin-1.
    const ByteTable* byteTable() const { return table_; }
    const LineWidths& widths() const { return widths_; }

    // Every line's 8-bit text, for passes that scan it whole: line i is
    // text()[offsets()[i], offsets()[i + 1]).
    const std::uint8_t* text() const {
        return reinterpret_cast<const std::uint8_t*>(text_.text.data());
    }
    const std::uint32_t* offsets() const { return text_.offsets.data(); }

    // The minute of each line, or null when the lines jump about in time too
    // much for that to pay.
    const LineMinutes* minutes() const { return minutes_.isKept() ? &minutes_ : nullptr; }

    std::size_t bytesHeld() const;

    // A chunk of text already cut: text holds every line, with no CR, LF or
    // NUL; nonAscii the non-ASCII units of each wide line, in order.
    static std::shared_ptr<TextChunk> fromParts(Store text, Store nonAscii, LineWidths widths,
                                                LineMinutes minutes, const ByteTable* table);

private:
    TextChunk() = default;

    const char16_t* nonAsciiOf(int wide) const {
        return reinterpret_cast<const char16_t*>(nonAscii_.text.data()) +
               nonAscii_.offsets[std::size_t(wide)];
    }

    Store text_;
    Store nonAscii_;
    LineWidths widths_;
    LineMinutes minutes_;
    const ByteTable* table_ = nullptr;
};
