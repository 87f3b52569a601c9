#pragma once

// The pass that finds the rows whose line holds a text, shared by the find in
// the list and the strip's count of the rows a highlight rule marks. It reads
// the chunks' 8-bit text directly and judges wide lines from their units only
// where the 8-bit text cannot answer.

#include "events/EventLine.h"
#include "events/LineList.h"
#include "events/RowMap.h"
#include "events/RowRuns.h"
#include "events/TextScan.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the find in the list looks for: a text, with the case of "A" to "Z"
// folded as the include and exclude filters fold it, or exactly as typed.
struct FindText {
    QString text;
    bool matchCase = false;
    bool operator==(const FindText&) const = default;
};

// Where in a line the text must lie: anywhere, or within its Type.
enum class LinePart : std::uint8_t { Whole, Type };

class RowScan {
public:
    // Turns the text into every storage the lines use, before any pass
    // starts, so that passes only read.
    RowScan(const LineList& lines, const FindText& what, LinePart part = LinePart::Whole);

    // Calls found(row) for each row of run whose line holds the text, store
    // by store of the run's chunk and in order within each, until it returns
    // false for that store.
    template <class F> void scan(const RowMap& rows, const RowRun& run, F found) const;

private:
    const std::optional<textscan::Needle<std::uint8_t>>* bytesFor(const ByteTable* table) const;

    // [start, end) of the part of a line of n units, from its start.
    template <class Char>
    std::pair<std::size_t, std::size_t> partOf(const Char* line, std::size_t n) const {
        if (part_ == LinePart::Whole)
            return {0, n};
        const EventSplit s = locateEventFields(std::span<const Char>(line, n));
        return {std::size_t(s.typeStart), std::size_t(s.typeStart + s.typeLength)};
    }

    template <class F>
    void forEachRowWith(const textscan::Needle<std::uint8_t>& needle, const RowMap& rows,
                        const RowRun& run, F found) const;

    LinePart part_;
    bool ascii_; // the text is all ASCII
    // Nothing where a storage cannot hold the text.
    std::vector<std::pair<const ByteTable*, std::optional<textscan::Needle<std::uint8_t>>>> bytes_;
    // For wide lines, when the text is not all ASCII: a placeholder matches
    // no ASCII, so their 8-bit text answers for ASCII alone.
    std::optional<std::optional<textscan::Needle<char16_t>>> wide_;
};

// The chunk's text is scanned as one; a hit counts when it lies in the part
// of a line shown.
template <class F>
void RowScan::forEachRowWith(const textscan::Needle<std::uint8_t>& needle, const RowMap& rows,
                             const RowRun& run, F found) const {
    using textscan::NotFound;
    const std::uint8_t* text = run.chunk->text();
    const std::uint32_t* offsets = run.chunk->offsets();
    const auto lineOf = [&](int row) { return rows.line(row).value - run.lineBase; };
    const int endLine = lineOf(run.endRow - 1) + 1;
    const std::size_t end = offsets[endLine];
    int row = run.firstRow;
    int line = lineOf(row);
    std::size_t from = offsets[line];
    while (row < run.endRow) {
        const std::size_t p = findNeedle(text, from, end, needle);
        if (p == NotFound)
            return;
        const int hitLine =
            int(std::upper_bound(offsets + line + 1, offsets + endLine + 1, std::uint32_t(p)) -
                offsets) -
            1;
        row = firstRowFrom(rows, hitLine + run.lineBase, row, run.endRow);
        if (row == run.endRow)
            return;
        line = lineOf(row);
        if (line == hitLine) {
            const std::size_t start = offsets[line];
            const auto [partStart, partEnd] = partOf(text + start, lineSize(text, offsets, line));
            if (p < start + partStart) {
                from = start + partStart;
                continue;
            }
            // A hit that runs on past the part is no hit, nor is any later
            // one starting in this line.
            if (p + needle.text.size() <= start + partEnd && !found(row))
                return;
            if (++row == run.endRow)
                return;
            line = lineOf(row);
        }
        from = offsets[line];
    }
}

template <class F> void RowScan::scan(const RowMap& rows, const RowRun& inChunk, F found) const {
    const RowRunText text = readRun(rows, inChunk, ascii_ ? ReadFor::AsciiScan : ReadFor::Showing);
    const RowRun& run = text.run;
    const TextChunk& chunk = *run.chunk;
    const bool unitsOfWide = wide_ && chunk.wideLines().wideCount();
    if (const auto& needle = *bytesFor(chunk.byteTable())) {
        if (unitsOfWide)
            forEachRowWith(*needle, rows, run, [&](int row) {
                return chunk.wideLines().isWide(rows.line(row).value - run.lineBase) || found(row);
            });
        else
            forEachRowWith(*needle, rows, run, found);
    }
    if (!unitsOfWide || !*wide_)
        return;
    // Wide lines are looked at in their units (as which they always come),
    // one at a time.
    const textscan::Needle<char16_t>& needle = **wide_;
    for (int row = run.firstRow; row < run.endRow; ++row) {
        const int line = rows.line(row).value - run.lineBase;
        if (!chunk.wideLines().isWide(line))
            continue;
        const bool holds = chunk.line(line).visit([&](auto units) {
            if constexpr (sizeof(units[0]) == 2) {
                const auto [start, end] = partOf(units.data(), units.size());
                return findNeedle(units.data(), start, end, needle) != textscan::NotFound;
            } else {
                return false;
            }
        });
        if (holds && !found(row))
            return;
    }
}
