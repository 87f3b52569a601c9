#pragma once

#include "events/LineList.h"
#include "events/RowMap.h"

#include <algorithm>
#include <vector>

// A run of consecutive rows shown whose lines all lie in one chunk, for the
// passes that read the chunk's text directly. The rows' lines ascend, so a
// run's lines do too; those of a chunk left in its file lie within one of
// its reads.
struct RowRun {
    const TextChunk* chunk = nullptr;
    int firstRow = 0;
    int endRow = 0;   // one past the last row
    int lineBase = 0; // line i of the list is line i - lineBase of the chunk
};

// The first row in [from, to) whose line is at least line, or to.
inline int firstRowFrom(const RowMap& rows, int line, int from, int to) {
    if (rows.isAllLines())
        return std::clamp(line, from, to);
    while (from < to) {
        const int middle = from + (to - from) / 2;
        if (rows.line(middle).value < line)
            from = middle + 1;
        else
            to = middle;
    }
    return from;
}

// Rows [from, to) of rows, cut at chunk borders and reads and into runs of
// at most perRun rows, in order.
std::vector<RowRun> rowRuns(const LineList& lines, const RowMap& rows, int from, int to,
                            int perRun);

// A run's lines in memory, and the same rows as a run over them, which a
// pass reads. Throws PlatformError when the chunk's file cannot be read as
// it was.
struct RowRunText {
    TextChunk::Text text;
    RowRun run;
};
inline RowRunText readRun(const RowMap& rows, const RowRun& run, ReadFor why = ReadFor::Showing) {
    if (!run.chunk->isInFile() || run.firstRow == run.endRow)
        return {{nullptr, run.chunk, 0}, run};
    const int first = rows.line(run.firstRow).value - run.lineBase;
    const int last = rows.line(run.endRow - 1).value - run.lineBase + 1;
    TextChunk::Text text = run.chunk->read(first, last, why);
    const RowRun local{text.text, run.firstRow, run.endRow, run.lineBase + text.firstLine};
    return {std::move(text), local};
}
