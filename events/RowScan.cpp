/*
 * Prepares the needles a scan compares with, one for each byte table among the chunks and at most
 * one for wide lines.
 */
#include "events/RowScan.h"

using namespace textscan;

RowScan::RowScan(const LineList& lines, const FindText& what, LinePart part)
    : part_(part)
    , ascii_(isAscii(what.text)) {
    for (const LineList::Segment& s : lines.segments()) {
        if (s.chunk->mayHoldWideLines() && !ascii_ && !wide_)
            wide_.emplace(makeNeedle(what.text, WideCode{}, !what.matchCase));
        if (!bytesFor(s.chunk->byteTable()))
            bytes_.emplace_back(
                s.chunk->byteTable(),
                makeNeedle(what.text, ByteCode{s.chunk->byteTable()}, !what.matchCase));
    }
}

// Null means a table the constructor did not meet; an empty needle means one that cannot hold the
// text. scan() relies on the former not happening.
const std::optional<Needle<std::uint8_t>>* RowScan::bytesFor(const ByteTable* table) const {
    for (const auto& [t, needle] : bytes_)
        if (t == table)
            return &needle;
    return nullptr;
}
