#pragma once

#include "events/EventTable.h"

#include <QString>

// Writes the rows shown, row 0 first, one line each: Time "|" Type "|"
// Description and CR LF, in the ANSI code page (after its byte order mark when
// that is UTF-8). When some character shown has no byte there, the whole file
// is written as UTF-8 with its byte order mark instead, so nothing shown is
// lost; and as UTF-16 when some row holds half of a surrogate pair, which
// UTF-8 cannot. The file is replaced only once every byte is written: on failure the
// old file stays as it was and PlatformError tells why. The table is not
// changed.
void exportEvents(const EventTable& table, const QString& fileName);
