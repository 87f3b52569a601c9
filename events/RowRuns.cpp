#include "events/RowRuns.h"

#include <algorithm>

std::vector<RowRun> rowRuns(const LineList& lines, const RowMap& rows, int from, int to,
                            int perRun) {
    const std::vector<LineList::Segment>& segments = lines.segments();
    perRun = std::max(1, perRun);
    std::vector<RowRun> runs;
    for (int row = from; row < to;) {
        const int line = rows.line(row).value;
        const auto segment =
            std::upper_bound(segments.begin(), segments.end(), line,
                             [](int i, const LineList::Segment& s) { return i < s.start; }) -
            1;
        const int end = firstRowFrom(rows, segment->start + segment->lineCount, row, to);
        for (int first = row; first < end; first += perRun)
            runs.push_back({segment->chunk, first, std::min(end, first + perRun),
                            segment->start - segment->firstLine});
        row = end;
    }
    return runs;
}
