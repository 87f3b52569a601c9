#pragma once

#include "events/EventFilter.h"
#include "events/FilterSettings.h"
#include "events/LineList.h"
#include "events/RowMap.h"

// The rows shown once the lines from keptLines on were replaced (a file or a
// day grew, or its end was read again).
struct GrownRows {
    RowMap rows;
    qsizetype otherTypesHidden = 0;
};

// The rows of the lines before keptLines stay as they were; only the lines
// after are judged by filter (all shown when it is null). before are the
// lines rows was made of, after the lines now; otherTypesHidden is what the
// filter counted of before.
GrownRows growRows(const RowMap& rows, qsizetype otherTypesHidden, const LineList& before,
                   const LineList& after, int keptLines, const FilterSettings* filter);
