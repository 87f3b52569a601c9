/*
 * Cuts rows into tasks: the outer loop takes the rows of one segment at a time, the inner one
 * splits them by count and by file read.
 */
#include "events/RowRuns.h"

#include <algorithm>

std::vector<RowRun> rowRuns(const LineList& lines, const RowMap& rows, int from, int to,
                            int perRun) {
    const std::vector<LineList::Segment>& segments = lines.segments();
    // With 0 the inner loop would not move on.
    perRun = std::max(1, perRun);
    std::vector<RowRun> runs;
    for (int row = from; row < to;) {
        const int line = rows.line(row).value;
        const auto segment =
            std::upper_bound(segments.begin(), segments.end(), line,
                             [](int i, const LineList::Segment& s) { return i < s.start; }) -
            1;
        const int lineBase = segment->start - segment->firstLine;
        const int segmentEnd = segment->start + segment->lineCount;
        const int end = firstRowFrom(rows, segmentEnd, row, to);
        for (int first = row; first < end;) {
            int last = std::min(end, first + perRun);
            if (segment->chunk->isInFile()) {
                const int readEnd = segment->chunk->readEnd(rows.line(first).value - lineBase,
                                                            segmentEnd - lineBase);
                // Searching from first + 1 keeps at least one row in the run.
                last = firstRowFrom(rows, readEnd + lineBase, first + 1, last);
            }
            runs.push_back({segment->chunk, first, last, lineBase});
            first = last;
        }
        row = end;
    }
    return runs;
}
