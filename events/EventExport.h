#pragma once

#include "events/LineList.h"
#include "events/RowMap.h"
#include "platform/WorkProgress.h"

#include <QString>

// Writes the rows shown, row 0 first, one line each: Time "|" Type "|"
// Description and CR LF, in the ANSI code page (after its byte order mark when
// that is UTF-8). When some character shown has no byte there, the whole file
// is written as UTF-8 with its byte order mark instead, so nothing shown is
// lost; and as UTF-16 when some row holds half of a surrogate pair, which
// UTF-8 cannot. The file is replaced only once every byte is written: on failure the
// old file stays as it was and PlatformError tells why; so it does when the
// export is cancelled, which throws WorkCancelled. Nothing is changed.
void exportEvents(const LineList& lines, const RowMap& rows, const QString& fileName,
                  WorkProgress& progress = WorkProgress::none());
