#pragma once

#include "events/EventTable.h"
#include "events/RowScan.h"
#include "events/WorkSplit.h"
#include "platform/WorkProgress.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Where a find landed.
struct FindHit {
    int row = -1; // -1: no row shown holds the text
    // The find went past the last row (the first, going back) to get there.
    bool wrapped = false;
    bool operator==(const FindHit&) const = default;
};

// The rows shown whose event line holds a text. It keeps the lines and rows
// it was made with (copies share them), so it runs on another thread while
// the table moves on. Every pass shares its work out over the cores, and
// gives nothing once progress tells it is cancelled.
class RowFind {
public:
    RowFind(LineList lines, RowMap rows, FindText what, WorkSplit split = {});

    // The first row after selected that holds the text, going on from row 0
    // once the last row is passed; backwards the last one before it, going
    // on from the last row. With no row selected (-1) the search starts at
    // the first row, or at the last one backwards.
    std::optional<FindHit> next(int selected, bool backwards, const WorkProgress& progress) const;

    // How many rows hold the text.
    std::optional<int> count(const WorkProgress& progress) const;

private:
    // The first (or last) row of [from, to) that holds the text, or -1.
    std::optional<int> firstIn(int from, int to, bool last, const WorkProgress& progress) const;

    LineList lines_;
    RowMap rows_;
    WorkSplit split_;
    std::shared_ptr<const RowScan> scan_;
};

// A run of one field of a row where the text occurs, in code units from the
// start of the field: the list marks these in the rows it shows. A match that
// spans fields gives a run in each.
struct FieldRun {
    EventField field = EventField::Time;
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const FieldRun&) const = default;
};

std::vector<FieldRun> findInFields(LineText line, const FindText& what);
