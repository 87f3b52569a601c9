#pragma once

#include "events/EventTable.h"

#include <QStringList>

// Stands in for the list view where no window is wanted: keeps the row count
// it was told and nothing else.
class HeadlessView : public EventTableView {
public:
    int rows = 0;
    void rowsChanged(int count, RowsChange) override { rows = count; }
    int rowCount() const override { return rows; }
    void repaintRows() override {}
    void selectRow(int) override {}
    void makeVisible(int) override {}
    void UpdateStatusBar() override {}
};

// Records every call the table makes, with the state it saw at that moment.
class RecordingView : public EventTableView {
public:
    const EventTable* table = nullptr;
    QStringList calls;
    int rows = 0;

    void rowsChanged(int count, RowsChange change) override {
        rows = count;
        calls << QStringLiteral("%1 %2 (rows %3)")
                     .arg(change == RowsChange::Grew ? "grew" : "count")
                     .arg(count)
                     .arg(table->rowCount());
    }
    int rowCount() const override { return rows; }
    void repaintRows() override { calls << QStringLiteral("repaint"); }
    void selectRow(int row) override { calls << QStringLiteral("select %1").arg(row); }
    void makeVisible(int row) override { calls << QStringLiteral("visible %1").arg(row); }
    void UpdateStatusBar() override {
        calls << QStringLiteral("status filter=%1").arg(table->FilterActive);
    }
};
