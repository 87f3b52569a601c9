#include "events/EventTable.h"

void EventTable::HandOver(LineList LoadedLines) {
    // Every loader cuts its lines at CR and LF and drops NULs, so joining them
    // with CR LF and cutting the text again would give back the same lines:
    // sharing them is that copy.
    EventLines = std::move(LoadedLines);
}

void EventTable::ShowAllEvents() {
    rebuild(RowMap::allLines(EventLines.count()), false);
}

void EventTable::rebuild(RowMap rows, bool filterActive) {
    rows_ = std::move(rows);
    view_.setRowCount(rows_.count());
    view_.repaintRows();
    if (view_.rowCount() > 0) {
        view_.selectRow(0);
        view_.makeVisible(0);
    }
    FilterActive = filterActive;
    view_.UpdateStatusBar();
}

void EventTable::grow(LineList lines, RowMap rows) {
    EventLines = std::move(lines);
    rows_ = std::move(rows);
    view_.setRowCount(rows_.count());
    view_.repaintRows();
    view_.UpdateStatusBar();
}
