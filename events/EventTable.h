#pragma once

#include "events/EventLine.h"
#include "events/EventTableView.h"
#include "events/LineList.h"
#include "events/RowMap.h"

enum class EventField { Time, Type, Description };

// The raw lines of the current load and the rows shown of them. A row is the
// index of its line; Time, Type and Description are split from the line when
// asked for, so the columns cost no memory of their own.
class EventTable {
public:
    explicit EventTable(EventTableView& view)
        : view_(view) {}
    EventTable(const EventTable&) = delete;
    EventTable& operator=(const EventTable&) = delete;

    LineList EventLines;
    bool FilterActive = false;

    // EventLines becomes an exact copy of LoadedLines, line for line, sharing
    // its text. The copy is made before EventLines changes, so a failure
    // leaves it as it was. The caller rebuilds the rows afterwards.
    void HandOver(LineList LoadedLines);

    // The unfiltered rebuild: every line gives a row.
    void ShowAllEvents();

    // Replaces the rows shown and runs the tail every rebuild ends with.
    void rebuild(RowMap rows, bool filterActive);

    // The lines grew, or their end was read again, and rows keeps the rows
    // of the lines before the change: the view keeps its selection and its
    // place, and the filter stays as it was.
    void grow(LineList lines, RowMap rows);

    int rowCount() const { return rows_.count(); }
    const RowMap& rows() const { return rows_; }
    LineText rowLine(int row) const { return EventLines.line(rows_.line(row).value); }
    EventRow row(int row) const { return SplitEventLine(rowLine(row)); }

private:
    EventTableView& view_;
    RowMap rows_;
};
