#pragma once

#include "events/LineMinutes.h"
#include "events/LineText.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

// One block of decoded text: whole lines back to back without their line
// breaks, plus the offset of every line. A chunk is written once by the line
// cutter and shared read-only by every list that holds its lines.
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
    friend class LineCutter;
    TextChunk() = default;

    BigBuffer text_;
    std::vector<std::uint32_t> offsets_;
    LineMinutes minutes_;
    Width width_ = Width::Bytes;
    const ByteTable* table_ = nullptr;
};

// Cuts text into lines: a line ends at CR, at LF or at CR LF (one break); LF
// followed by CR is two breaks; the break after the last line gives no further
// empty line. NUL characters are dropped wherever they stand and cut nothing,
// so no line ever holds CR, LF or NUL. Lines live in one shared chunk.
class LineCutter {
public:
    // Largest text a chunk holds, in code units: line counts and offsets are 32-bit.
    static constexpr std::size_t MaxCodeUnits = 0x7FFFFFFF;
    // Throws PlatformError when a text of this many code units cannot be held.
    static void checkSize(std::size_t units);

    // Cuts the bytes of buffer from position start to size, in place. The
    // bytes are in codePage, or Latin-1 when it is null; the chunk keeps the
    // table only when some byte of it reads differently from Latin-1.
    static std::shared_ptr<TextChunk> cutBytes(BigBuffer buffer, std::size_t start,
                                               std::size_t size,
                                               const ByteTable* codePage = nullptr);

    // Cuts the UTF-16 code units of buffer from unit start to end, in place;
    // stored as Latin-1 bytes when every code unit allows it.
    static std::shared_ptr<TextChunk> cutUtf16(BigBuffer buffer, std::size_t start,
                                               std::size_t end);

    // Cuts a copy of text.
    static std::shared_ptr<TextChunk> cut(QStringView text);
};
