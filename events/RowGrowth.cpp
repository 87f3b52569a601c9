#include "events/RowGrowth.h"

#include "events/RowRuns.h"

namespace {

// The lines of list from first on, as a list of their own.
LineList linesFrom(const LineList& list, int first) {
    LineList rest;
    rest.append(list, first, list.count() - first);
    return rest;
}

} // namespace

GrownRows growRows(const RowMap& rows, qsizetype otherTypesHidden, const LineList& before,
                   const LineList& after, int keptLines, const FilterSettings* filter) {
    if (!filter)
        return {RowMap::allLines(after.count()), 0};
    // Only what the replaced lines counted goes, and what the new ones count comes.
    if (keptLines < before.count())
        otherTypesHidden -= filterLines(linesFrom(before, keptLines), *filter).otherTypesHidden;
    FilterResult added = filterLines(linesFrom(after, keptLines), *filter);
    for (LineIndex& line : added.passed)
        line.value += keptLines;
    otherTypesHidden += added.otherTypesHidden;
    const int kept = firstRowFrom(rows, keptLines, 0, rows.count());
    if (kept == rows.count())
        return {rows.extended(added.passed), otherTypesHidden};
    std::vector<LineIndex> lines;
    lines.reserve(std::size_t(kept) + added.passed.size());
    for (int row = 0; row < kept; ++row)
        lines.push_back(rows.line(row));
    lines.insert(lines.end(), added.passed.begin(), added.passed.end());
    return {RowMap::ofLines(std::move(lines)), otherTypesHidden};
}
