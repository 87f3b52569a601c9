#pragma once

// How the rows shown changed: replaced, or grew (rows only added after those
// shown, so what was counted of them still holds).
enum class RowsChange { Replaced, Grew };

// What the event table needs of the list view that shows its rows and of the
// window's status bar. The main window implements it; tests record the calls.
class EventTableView {
public:
    virtual ~EventTableView() = default;

    // The table's lines or rows changed and it is whole again: the view shows
    // exactly count rows from now on and asks for their data on demand.
    virtual void rowsChanged(int count, RowsChange change) = 0;
    virtual int rowCount() const = 0;
    // Draws every visible row again, also when the count did not change.
    virtual void repaintRows() = 0;
    // Makes row the only selected row and the focused one.
    virtual void selectRow(int row) = 0;
    // Scrolls so that row is shown whole.
    virtual void makeVisible(int row) = 0;
    virtual void UpdateStatusBar() = 0;
};
