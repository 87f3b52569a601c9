#pragma once

#include "events/LineList.h"

#include <QString>
#include <vector>

// The value of the first line "name=value" whose name equals name, letters
// A-Z compared without regard to case; the value is everything after the
// first "=", untrimmed. Empty when no line carries the name.
QString responseValue(const LineList& lines, QStringView name);

// The values of the names prefix followed by 1 to count in decimal ("Date1",
// "Date2", ...), each as responseValue gives it, in one pass over the lines.
std::vector<QString> numberedValues(const LineList& lines, QStringView prefix, int count);
