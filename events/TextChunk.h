#pragma once

#include "events/LineMinutes.h"
#include "events/LineText.h"
#include "events/LineWidths.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <cstdint>
#include <memory>
#include <vector>

// The lines of one file (or one answer), without their line breaks. Each
// line is held in one of two stores: 8 bits per code unit where all its
// characters have a byte, else UTF-16. A store keeps its lines back to back
// with the offset of each, so that a pass reads it as one text; LineWidths
// says which store holds which line. A chunk is written once by the line
// cutter (sources/LineCutter.h) and shared read-only by every list that holds
// its lines.
class TextChunk {
public:
    // Bytes: one byte per code unit, Latin-1 unless byteTable() says otherwise.
    enum class Width : std::uint8_t { Bytes, Utf16 };

    // One store: its lines as one run of code units; offsets[k] is where its
    // line k starts, offsets[lineCount] the end.
    struct Store {
        BigBuffer text;
        std::vector<std::uint32_t> offsets{0};
    };

    int lineCount() const { return widths_.lineCount(); }

    LineText line(int i) const {
        if (widths_.isMixed()) {
            const int wide = widths_.wideBefore(i);
            return widths_.isWide(i) ? storeLine(Width::Utf16, wide)
                                     : storeLine(Width::Bytes, i - wide);
        }
        return storeLine(soleWidth(), i);
    }

    // The table the 8-bit store is read through; null for Latin-1.
    const ByteTable* byteTable() const { return table_; }
    const LineWidths& widths() const { return widths_; }

    // The width of every line, for a chunk whose widths are not mixed.
    Width soleWidth() const { return widths_.wideCount() ? Width::Utf16 : Width::Bytes; }
    // Whether some line is held in width w.
    bool holds(Width w) const {
        return w == Width::Utf16 ? widths_.wideCount() != 0
                                 : widths_.wideCount() != widths_.lineCount();
    }
    // The store of width w, for passes that scan it whole.
    LineText allText(Width w) const;
    const std::uint32_t* offsets(Width w) const { return store(w).offsets.data(); }

    // How many lines before line of the chunk the store of width w holds:
    // lines [first, last) of the chunk that have width w are the store's
    // lines [storeIndex(w, first), storeIndex(w, last)).
    int storeIndex(Width w, int line) const {
        return w == Width::Utf16 ? widths_.wideBefore(line) : widths_.narrowBefore(line);
    }
    // The line of the chunk held as line index of the store of width w.
    int lineOf(Width w, int index) const {
        return w == Width::Utf16 ? widths_.lineOfWide(index) : widths_.lineOfNarrow(index);
    }

    // Calls f(w, from, to) for each store that holds some of the chunk's
    // lines [first, last): those of width w are the store's lines [from, to).
    template <class F> void forEachStore(int first, int last, F f) const {
        for (const Width w : {Width::Bytes, Width::Utf16}) {
            if (!holds(w))
                continue;
            const int from = storeIndex(w, first);
            const int to = storeIndex(w, last);
            if (from < to)
                f(w, from, to);
        }
    }

    // The minute of each line, or null when the lines jump about in time too
    // much for that to pay.
    const LineMinutes* minutes() const { return minutes_.isKept() ? &minutes_ : nullptr; }

    std::size_t bytesHeld() const;

    // A chunk of text already cut: the stores' lines hold no CR, LF or NUL,
    // and widths tells where each line of the chunk went.
    static std::shared_ptr<TextChunk> fromParts(Store narrow, Store wide, LineWidths widths,
                                                LineMinutes minutes, const ByteTable* table);

private:
    TextChunk() = default;

    const Store& store(Width w) const { return stores_[w == Width::Utf16]; }

    LineText storeLine(Width w, int k) const {
        const Store& s = store(w);
        const std::uint32_t begin = s.offsets[std::size_t(k)];
        const qsizetype size = qsizetype(s.offsets[std::size_t(k) + 1] - begin);
        if (w == Width::Utf16)
            return LineText(reinterpret_cast<const char16_t*>(s.text.data()) + begin, size);
        return LineText(reinterpret_cast<const std::uint8_t*>(s.text.data()) + begin, size, table_);
    }

    Store stores_[2]; // 8-bit, UTF-16
    LineWidths widths_;
    LineMinutes minutes_;
    const ByteTable* table_ = nullptr;
};
