#pragma once

#include "events/EventTable.h"
#include "events/FilterSettings.h"
#include "events/LineList.h"
#include "events/RowMap.h"
#include "events/WorkSplit.h"
#include "platform/WorkProgress.h"

#include <vector>

// How the filter shares out its work.
using FilterPass = WorkSplit;

// What a filter leaves: the lines that pass, in order, and how many lines
// passed every test but the type test while their Type is in none of the
// type boxes, so no choice of boxes shows them (0 when TypeList is empty).
struct FilterResult {
    std::vector<LineIndex> passed;
    qsizetype otherTypesHidden = 0;

    bool operator==(const FilterResult&) const = default;
};

// The lines that pass the time, type, exclude and include tests of settings,
// with the count of lines hidden for a Type in no box. Tasks run in parallel
// and work on the chunks' text directly.
// Throws WorkCancelled once progress tells so.
FilterResult filterLines(const LineList& lines, const FilterSettings& settings,
                         FilterPass pass = {}, const WorkProgress& progress = WorkProgress::none());

// The filtered rebuild: a row for every line of EventLines that passes, then
// the rebuild tail with FilterActive set.
void ApplyFilters(EventTable& table, const FilterSettings& settings);
