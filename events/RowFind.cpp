/*
 * Searches the rows shown for a text, counts the rows that hold it, and marks where it lies within
 * one line. The search and the count cut their rows into runs with rowRuns and let the pool take
 * the runs by index; the tasks share an atomic and, in the search, write one slot each. next()
 * calls firstIn() from the selected row towards the end of the table and, if that finds nothing,
 * once more over the rest.
 */
#include "events/RowFind.h"

#include "events/RowRuns.h"
#include "platform/Logging.h"

#include <QElapsedTimer>
#include <algorithm>

RowFind::RowFind(LineList lines, RowMap rows, FindText what, WorkSplit split)
    : lines_(std::move(lines))
    , rows_(std::move(rows))
    , split_(split)
    , scan_(std::make_shared<const RowScan>(lines_, what)) {}

std::optional<int> RowFind::firstIn(int from, int to, bool last,
                                    const WorkProgress& progress) const {
    const std::vector<RowRun> runs = rowRuns(lines_, rows_, from, to, split_.linesPerTask);
    const std::size_t n = runs.size();
    // Runs are taken in the order of the search; the earliest run with a hit
    // answers, and no run after it needs looking at.
    std::vector<int> hits(n, -1);
    std::atomic<std::size_t> best{n};
    WorkPool::runShared(n, split_.threadCount(), [&](std::size_t i) {
        // Only tasks past the best hit are skipped: an earlier one may still hold a nearer row.
        if (progress.cancelled() || i > best)
            return;
        // Backwards, task 0 takes the last run: of 5 runs, task 1 takes run 3.
        const RowRun& run = runs[last ? n - 1 - i : i];
        // The 8-bit text and the wide lines answer on their own: the
        // earliest (latest) of their hits is the run's.
        scan_->scan(rows_, run, [&](int row) {
            if (hits[i] < 0 || (last ? row > hits[i] : row < hits[i]))
                hits[i] = row;
            // Forwards, a store's first hit ends its scan. Backwards the scan goes on, as rows
            // come in ascending order and the last one is wanted.
            return last;
        });
        // Lowers best to i unless it is lower already. A failed exchange reloads b: if another
        // task has just set it to 2, task 4 gives up and task 1 tries again.
        if (hits[i] >= 0)
            for (std::size_t b = best; i < b && !best.compare_exchange_weak(b, i);)
                ;
    });
    // A cancelled pass may have skipped runs, so even a hit may not be the nearest. An empty
    // result keeps this apart from -1, a full search without a hit.
    if (progress.cancelled())
        return std::nullopt;
    return best < n ? hits[best] : -1;
}

std::optional<FindHit> RowFind::next(int selected, bool backwards,
                                     const WorkProgress& progress) const {
    const int rowCount = rows_.count();
    QElapsedTimer clock;
    clock.start();
    // Up to the end (the start) first, then the rest once.
    const int before = selected < 0 ? rowCount : selected;
    const std::optional<int> row = backwards ? firstIn(0, before, true, progress)
                                             : firstIn(selected + 1, rowCount, false, progress);
    std::optional<FindHit> hit;
    // With no row selected the first pass covered the whole table, so its -1 is final.
    if (row && (*row >= 0 || selected < 0)) {
        hit = FindHit{*row, false};
    } else if (row) {
        // The selected row belongs to this pass, so a text that it alone holds is found again.
        // With row 5 of 10 selected, forwards takes rows 6 to 9, then 0 to 5; backwards takes 4 to
        // 0, then 9 to 5.
        const std::optional<int> wrapped = backwards ? firstIn(selected, rowCount, true, progress)
                                                     : firstIn(0, selected + 1, false, progress);
        if (wrapped)
            hit = FindHit{*wrapped, *wrapped >= 0};
    }
    if (hit)
        qCInfo(lcFilter) << "find" << (backwards ? "backwards" : "forwards") << "from row"
                         << selected << "of" << rowCount << "found row" << hit->row
                         << (hit->wrapped ? "after wrapping, in" : "in") << clock.elapsed() << "ms";
    return hit;
}

std::optional<int> RowFind::count(const WorkProgress& progress) const {
    QElapsedTimer clock;
    clock.start();
    const std::vector<RowRun> runs = rowRuns(lines_, rows_, 0, rows_.count(), split_.linesPerTask);
    std::atomic<int> total{0};
    WorkPool::runShared(runs.size(), split_.threadCount(), [&](std::size_t i) {
        if (progress.cancelled())
            return;
        // Hits are added up per run, so that the threads touch the shared total once a run.
        int inRun = 0;
        scan_->scan(rows_, runs[i], [&](int) {
            ++inRun;
            return true;
        });
        total += inRun;
    });
    if (progress.cancelled())
        return std::nullopt;
    qCInfo(lcFilter) << "counted" << total.load() << "of" << rows_.count()
                     << "rows holding the find text in" << clock.elapsed() << "ms";
    return total.load();
}

std::vector<FieldRun> findInFields(LineText line, const FindText& what) {
    std::vector<FieldRun> runs;
    // An empty needle would match at p without moving it on, and the loop below would not end.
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
            // Cuts the match down to this field. With a Time of length 19 and a Type from 20, a
            // match of 4 units at 17 gives Time 17, length 2, and Type 0, length 1; the unit
            // between them gets no run.
            const qsizetype from = std::max(p, f.start);
            const qsizetype to = std::min(p + needle.size(), f.start + f.length);
            if (from < to)
                runs.push_back({f.field, from - f.start, to - from});
        }
    }
    return runs;
}
