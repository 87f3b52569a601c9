#pragma once

#include "events/LineList.h"

#include <QString>

// The value of the first line "name=value" whose name equals name, letters
// A-Z compared without regard to case; the value is everything after the
// first "=", untrimmed. Empty when no line carries the name.
QString responseValue(const LineList& lines, QStringView name);
