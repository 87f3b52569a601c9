#include "events/EventTable.h"

#include "platform/WorkPool.h"

#include <new>
#include <utility>

namespace {

// Lets go of what was shown on the work pool: unmapping a month's text or
// freeing its rows would hold the UI thread for milliseconds.
template <class T> void releaseOnPool(T held) noexcept {
    try {
        WorkPool::start([held = std::move(held)]() mutable { held = T(); });
    } catch (const std::bad_alloc&) {
        // Then it goes here.
    }
}

} // namespace

void EventTable::HandOver(LineList LoadedLines) {
    // Every loader cuts its lines at CR and LF and drops NULs, so joining them
    // with CR LF and cutting the text again would give back the same lines:
    // sharing them is that copy.
    releaseOnPool(std::exchange(EventLines, std::move(LoadedLines)));
    ++version_;
}

void EventTable::ShowAllEvents() {
    rebuild(RowMap::allLines(EventLines.count()), false);
}

void EventTable::rebuild(RowMap rows, bool filterActive) {
    releaseOnPool(std::exchange(rows_, std::move(rows)));
    FilterActive = filterActive;
    ++version_;
    view_.rowsChanged(rows_.count(), RowsChange::Replaced);
    view_.repaintRows();
    if (view_.rowCount() > 0) {
        view_.selectRow(0);
        view_.makeVisible(0);
    }
    view_.UpdateStatusBar();
}

void EventTable::grow(LineList lines, RowMap rows, int keptLines) {
    const RowsChange change =
        keptLines == EventLines.count() ? RowsChange::Grew : RowsChange::Replaced;
    releaseOnPool(std::exchange(EventLines, std::move(lines)));
    releaseOnPool(std::exchange(rows_, std::move(rows)));
    ++version_;
    view_.rowsChanged(rows_.count(), change);
    view_.repaintRows();
    view_.UpdateStatusBar();
}
