#include "events/RowFind.h"

#include "events/RowRuns.h"
#include "events/TextScan.h"

#include <algorithm>

using namespace textscan;

// The text in every storage the lines use; nothing where a storage cannot
// hold it.
struct RowFind::Needles {
    std::vector<std::pair<const ByteTable*, std::optional<Needle<std::uint8_t>>>> bytes;
    // For wide lines, when the text is not all ASCII: a placeholder matches
    // no ASCII, so their 8-bit text answers for ASCII alone.
    std::optional<std::optional<Needle<char16_t>>> wide;

    Needles(const LineList& lines, const FindText& what) {
        const bool ascii = isAscii(what.text);
        for (const LineList::Segment& s : lines.segments()) {
            if (s.chunk->widths().wideCount() && !ascii && !wide)
                wide.emplace(makeNeedle(what.text, WideCode{}, !what.matchCase));
            if (!find(s.chunk->byteTable()))
                bytes.emplace_back(
                    s.chunk->byteTable(),
                    makeNeedle(what.text, ByteCode{s.chunk->byteTable()}, !what.matchCase));
        }
    }

    const std::optional<Needle<std::uint8_t>>* find(const ByteTable* table) const {
        for (const auto& [t, needle] : bytes)
            if (t == table)
                return &needle;
        return nullptr;
    }
};

namespace {

// Calls found(row) for each row of run whose line holds the needle, in
// order, until it returns false. The chunk's text is scanned as one; a hit
// counts when it lies in a line shown and ends in that line.
template <class F>
void forEachRowWith(const Needle<std::uint8_t>& needle, const TextChunk& chunk, const RowMap& rows,
                    const RowRun& run, F found) {
    const std::uint8_t* text = chunk.text();
    const std::uint32_t* offsets = chunk.offsets();
    const auto lineOf = [&](int row) { return rows.line(row).value - run.lineBase; };
    const int endLine = lineOf(run.endRow - 1) + 1;
    const std::size_t end = offsets[endLine];
    int row = run.firstRow;
    int line = lineOf(row);
    while (row < run.endRow && line < endLine) {
        const std::size_t p = findNeedle(text, offsets[line], end, needle);
        if (p == NotFound)
            return;
        const int hitLine =
            int(std::upper_bound(offsets + line + 1, offsets + endLine + 1, std::uint32_t(p)) -
                offsets) -
            1;
        row = firstRowFrom(rows, hitLine + run.lineBase, row, run.endRow);
        if (row == run.endRow)
            return;
        if (lineOf(row) == hitLine) {
            // A hit that runs on into the next line is no hit, nor is any
            // later one starting in this line.
            if (p + needle.text.size() <= offsets[hitLine + 1] && !found(row))
                return;
            if (++row == run.endRow)
                return;
        }
        line = lineOf(row);
    }
}

} // namespace

RowFind::RowFind(LineList lines, RowMap rows, FindText what, WorkSplit split)
    : lines_(std::move(lines))
    , rows_(std::move(rows))
    , split_(split)
    , needles_(std::make_shared<const Needles>(lines_, what)) {}

template <class F> void RowFind::scan(const RowRun& run, F found) const {
    const TextChunk& chunk = *run.chunk;
    const bool unitsOfWide = needles_->wide && chunk.widths().wideCount();
    if (const auto& needle = *needles_->find(chunk.byteTable())) {
        if (unitsOfWide)
            forEachRowWith(*needle, chunk, rows_, run, [&](int row) {
                return chunk.widths().isWide(rows_.line(row).value - run.lineBase) || found(row);
            });
        else
            forEachRowWith(*needle, chunk, rows_, run, found);
    }
    if (!unitsOfWide || !*needles_->wide)
        return;
    // Wide lines are looked at in their units (as which they always come),
    // one at a time.
    const Needle<char16_t>& needle = **needles_->wide;
    for (int row = run.firstRow; row < run.endRow; ++row) {
        const int line = rows_.line(row).value - run.lineBase;
        if (!chunk.widths().isWide(line))
            continue;
        const bool holds = chunk.line(line).visit([&](auto units) {
            if constexpr (sizeof(units[0]) == 2)
                return findNeedle(units.data(), 0, units.size(), needle) != NotFound;
            else
                return false;
        });
        if (holds && !found(row))
            return;
    }
}

std::optional<int> RowFind::firstIn(int from, int to, bool last,
                                    const WorkProgress& progress) const {
    const std::vector<RowRun> runs = rowRuns(lines_, rows_, from, to, split_.linesPerTask);
    const std::size_t n = runs.size();
    // Runs are taken in the order of the search; the earliest run with a hit
    // answers, and no run after it needs looking at.
    std::vector<int> hits(n, -1);
    std::atomic<std::size_t> best{n};
    runShared(n, split_.threadCount(), [&](std::size_t i) {
        if (progress.cancelled() || i > best)
            return;
        const RowRun& run = runs[last ? n - 1 - i : i];
        // The 8-bit text and the wide lines answer on their own: the
        // earliest (latest) of their hits is the run's.
        scan(run, [&](int row) {
            if (hits[i] < 0 || (last ? row > hits[i] : row < hits[i]))
                hits[i] = row;
            return last;
        });
        if (hits[i] >= 0)
            for (std::size_t b = best; i < b && !best.compare_exchange_weak(b, i);)
                ;
    });
    if (progress.cancelled())
        return std::nullopt;
    return best < n ? hits[best] : -1;
}

std::optional<FindHit> RowFind::next(int selected, bool backwards,
                                     const WorkProgress& progress) const {
    const int rowCount = rows_.count();
    // Up to the end (the start) first, then the rest once.
    const int before = selected < 0 ? rowCount : selected;
    const std::optional<int> row = backwards ? firstIn(0, before, true, progress)
                                             : firstIn(selected + 1, rowCount, false, progress);
    if (!row)
        return std::nullopt;
    if (*row >= 0 || selected < 0)
        return FindHit{*row, false};
    const std::optional<int> wrapped = backwards ? firstIn(selected, rowCount, true, progress)
                                                 : firstIn(0, selected + 1, false, progress);
    if (!wrapped)
        return std::nullopt;
    return FindHit{*wrapped, *wrapped >= 0};
}

std::optional<int> RowFind::count(const WorkProgress& progress) const {
    const std::vector<RowRun> runs = rowRuns(lines_, rows_, 0, rows_.count(), split_.linesPerTask);
    std::atomic<int> total{0};
    runShared(runs.size(), split_.threadCount(), [&](std::size_t i) {
        if (progress.cancelled())
            return;
        int inRun = 0;
        scan(runs[i], [&](int) {
            ++inRun;
            return true;
        });
        total += inRun;
    });
    if (progress.cancelled())
        return std::nullopt;
    return total.load();
}

std::vector<FieldRun> findInFields(LineText line, const FindText& what) {
    std::vector<FieldRun> runs;
    if (what.text.isEmpty())
        return runs;
    const QString text = what.matchCase ? line.toString() : asciiLower(line.toString());
    const QString needle = what.matchCase ? what.text : asciiLower(what.text);
    const EventSplit s = locateEventFields(line);
    const struct {
        EventField field;
        qsizetype start;
        qsizetype length;
    } fields[] = {{EventField::Time, 0, s.timeLength},
                  {EventField::Type, s.typeStart, s.typeLength},
                  {EventField::Description, s.descriptionStart, s.descriptionLength}};
    for (qsizetype p = 0; (p = text.indexOf(needle, p, Qt::CaseSensitive)) >= 0;
         p += needle.size()) {
        for (const auto& f : fields) {
            const qsizetype from = std::max(p, f.start);
            const qsizetype to = std::min(p + needle.size(), f.start + f.length);
            if (from < to)
                runs.push_back({f.field, from - f.start, to - from});
        }
    }
    return runs;
}
