#pragma once

#include "events/LineList.h"

#include <QString>
#include <cstddef>

// A local event log file whose text stays in the file: its lines are cut
// block by block as a load reads them, and only their index is kept (see
// TextChunk). When lines are read again, the file must still be the one
// indexed: the same file (not another put in its place), at least as long,
// with the same last bytes before where the index ends, and the lines read
// as many as were indexed; else the read fails with a message that names the
// file and says to load it again.

// Bytes a load reads at once, and about as many a pass reads again (a line
// longer than that is read whole): small enough to stay in the cache and in
// the blocks the heap hands out again.
constexpr std::size_t EventLogBlockBytes = std::size_t(512) << 10;

struct IndexedEventLog {
    LineList lines;
    qint64 bytes = 0; // read and indexed
};

// Reads and indexes the event log file path, blockBytes at a time (tests
// take a few bytes, to cut lines at every place); encodings and errors as
// TStringList2::LoadFromFile. Text of a code page that is not
// one byte a character is decoded into memory instead.
IndexedEventLog indexEventLogFile(const QString& path, std::size_t blockBytes = EventLogBlockBytes);
