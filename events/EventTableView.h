#pragma once

// What the event table needs of the list view that shows its rows and of the
// window's status bar. The main window implements it; tests record the calls.
class EventTableView {
public:
    virtual ~EventTableView() = default;

    // The view shows exactly count rows and asks for their data on demand.
    virtual void setRowCount(int count) = 0;
    virtual int rowCount() const = 0;
    // Draws every visible row again, also when the count did not change.
    virtual void repaintRows() = 0;
    // Makes row the only selected row and the focused one.
    virtual void selectRow(int row) = 0;
    // Scrolls so that row is shown whole.
    virtual void makeVisible(int row) = 0;
    virtual void UpdateStatusBar() = 0;
};
