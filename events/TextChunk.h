#pragma once

#include "events/LineText.h"
#include "platform/BigBuffer.h"

#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One block of decoded text: whole lines back to back without their line
// breaks, plus the offset of every line. A chunk is written once by the line
// cutter and shared read-only by every list that holds its lines.
class TextChunk {
public:
    enum class Width : std::uint8_t { Latin1, Utf16 };

    Width width() const { return width_; }
    int lineCount() const { return int(offsets_.size()) - 1; }

    LineText line(int i) const {
        const std::uint32_t begin = offsets_[std::size_t(i)];
        const qsizetype size = qsizetype(offsets_[std::size_t(i) + 1] - begin);
        if (width_ == Width::Utf16)
            return LineText(reinterpret_cast<const char16_t*>(text_.data()) + begin, size);
        return LineText(reinterpret_cast<const std::uint8_t*>(text_.data()) + begin, size);
    }

    // All lines as one run of code units, for passes that scan the whole chunk;
    // offsets()[i] is where line i starts, offsets()[lineCount()] the end.
    LineText allText() const;
    const std::vector<std::uint32_t>& offsets() const { return offsets_; }

    std::size_t bytesHeld() const {
        return text_.size() + offsets_.capacity() * sizeof(std::uint32_t);
    }

private:
    friend class LineCutter;
    TextChunk() = default;

    BigBuffer text_;
    std::vector<std::uint32_t> offsets_;
    Width width_ = Width::Latin1;
};

// Cuts text into lines: a line ends at CR, at LF or at CR LF (one break); LF
// followed by CR is two breaks; the break after the last line gives no further
// empty line. NUL characters are dropped wherever they stand and cut nothing,
// so no line ever holds CR, LF or NUL. Lines live in one shared chunk.
class LineCutter {
public:
    // Largest text a chunk holds, in code units: line counts and offsets are 32-bit.
    static constexpr std::size_t MaxCodeUnits = 0x7FFFFFFF;

    // Cuts the Latin-1 bytes of buffer from position start to size, in place.
    // sawHigh tells whether any byte was 0x80 or above.
    static std::shared_ptr<TextChunk> cutLatin1(BigBuffer buffer, std::size_t start,
                                                std::size_t size, bool* sawHigh = nullptr);

    // Cuts the UTF-16 code units of buffer from unit start to end, in place;
    // stored as Latin-1 when every code unit allows it.
    static std::shared_ptr<TextChunk> cutUtf16(BigBuffer buffer, std::size_t start,
                                               std::size_t end);

    // Cuts a copy of text.
    static std::shared_ptr<TextChunk> cut(QStringView text);

    // The same lines with every byte b of a Latin-1 chunk read as table[b].
    static std::shared_ptr<TextChunk> remap(const TextChunk& chunk,
                                            const std::array<char16_t, 256>& table);
};
