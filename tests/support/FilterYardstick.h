#pragma once

// The filter one line at a time through the text operations, word for word as
// its tests are defined: too slow for a month of logs, the yardstick the
// tests and the fuzz target hold filterLines to.

#include "events/EventFilter.h"
#include "events/EventLine.h"
#include "events/FilterSettings.h"
#include "events/TextOperations.h"

#include <algorithm>

inline FilterResult filterLinesOneByOne(const LineList& lines, const FilterSettings& settings) {
    const QString startTime = settings.StartTime;
    const QString endTime = settings.EndTime;
    const QString typeList = settings.TypeList;
    const QString allTypes = FilterSettings::allTypes();
    FilterResult result;
    for (int i = 0; i < lines.count(); ++i) {
        const EventRow row = SplitEventLine(lines.line(i));
        if (compareOrdinal(row.Time, startTime) < 0 || compareOrdinal(row.Time, endTime) > 0)
            continue;
        bool otherType = false;
        if (!typeList.isEmpty() && !containsText(typeList, row.Type)) {
            if (containsText(allTypes, row.Type))
                continue;
            otherType = true;
        }
        const QString lowered = asciiLower(row.Description);
        const auto foundIn = [&](const QString& entry) {
            return containsText(lowered, asciiLower(entry));
        };
        if (std::any_of(settings.ExcludeList.begin(), settings.ExcludeList.end(), foundIn))
            continue;
        if (!settings.IncludeList.isEmpty() &&
            std::none_of(settings.IncludeList.begin(), settings.IncludeList.end(), foundIn))
            continue;
        if (otherType)
            ++result.otherTypesHidden;
        else
            result.passed.push_back(LineIndex{i});
    }
    return result;
}
