#pragma once

#include "events/EventTable.h"
#include "events/FilterSettings.h"
#include "events/LineList.h"
#include "events/RowMap.h"
#include "events/SharedWork.h"
#include "platform/WorkProgress.h"

#include <vector>

// How the filter shares out its work.
using FilterPass = WorkSplit;

// The lines that pass the time, type, exclude and include tests of settings,
// in order. Tasks run in parallel and work on the chunks' text directly.
// Throws WorkCancelled once progress tells so.
std::vector<LineIndex> filterLines(const LineList& lines, const FilterSettings& settings,
                                   FilterPass pass = {},
                                   const WorkProgress& progress = WorkProgress::none());

// The same, one line at a time through the text operations, word for word as
// the tests are defined: too slow for a month of logs, kept as the yardstick
// for filterLines.
std::vector<LineIndex> filterLinesOneByOne(const LineList& lines, const FilterSettings& settings);

// The filtered rebuild: a row for every line of EventLines that passes, then
// the rebuild tail with FilterActive set.
void ApplyFilters(EventTable& table, const FilterSettings& settings);
