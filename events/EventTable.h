#pragma once

#include "events/EventLine.h"
#include "events/EventTableView.h"
#include "events/LineList.h"
#include "events/RowMap.h"

enum class EventField { Time, Type, Description };

// The raw lines of the current load and the rows shown of them: the one owner
// of what is shown. A row is the index of its line; Time, Type and
// Description are split from the line when asked for, so the columns cost no
// memory of their own. Every change tells the view how the rows changed.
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
    // place, and the filter stays as it was. The rows only grew when all of
    // the lines before are kept.
    void grow(LineList lines, RowMap rows, int keptLines);

    // Changes with every replacement of the lines or the rows, so that work
    // begun on what was shown can tell it is out of date.
    int version() const { return version_; }

    // A copy of what is shown for work off the UI thread: it shares the text
    // and the rows, and stays as it is whatever the table does next.
    struct Shown {
        LineList lines;
        RowMap rows;
    };
    Shown shown() const { return {EventLines, rows_}; }

    int rowCount() const { return rows_.count(); }
    const RowMap& rows() const { return rows_; }
    LineText rowLine(int row) const { return EventLines.line(rows_.line(row).value); }
    EventRow row(int row) const { return SplitEventLine(rowLine(row)); }

private:
    EventTableView& view_;
    RowMap rows_;
    int version_ = 0;
};
