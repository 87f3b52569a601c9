#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"

#include "platform/ReadOnlyFile.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// Largest event log file that is read; larger ones are refused by name.
constexpr qint64 MaxEventLogFileSize = (qint64(1) << 31) - 1;

// How an event log file's text is written, as its byte order mark tells.
enum class EventLogEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

// The encoding the first bytes of a file give, and how many bytes its mark
// takes; nothing while they are too few to tell (a mark still being written).
struct EventLogMark {
    EventLogEncoding encoding = EventLogEncoding::Ansi;
    int size = 0;
};
std::optional<EventLogMark> eventLogMark(const std::uint8_t* bytes, std::size_t size,
                                         bool complete);

// The lines of bytes [start, size) of buffer, text in encoding with no mark.
LineList decodeEventLogText(BigBuffer bytes, std::size_t start, std::size_t size,
                            EventLogEncoding encoding);

// "Cannot open file ...", with the file's full path and the reason.
QString cannotOpenText(const QString& fileName, const QString& reason);

// Opens an event log file to read while other processes may go on reading,
// writing, renaming and deleting it. Throws PlatformError "Cannot open file
// ..." when it cannot be opened or is not a regular file.
std::unique_ptr<ReadOnlyFile> openEventLogFile(const QString& path);

// Reads up to n bytes of an open file from offset; fewer when the file ends
// sooner. Throws PlatformError "Cannot read file ...".
qint64 readEventLogBytes(const ReadOnlyFile& file, const QString& path, qint64 offset,
                         std::byte* bytes, qint64 n);

// Turns the bytes of an event log file into its lines. The byte order mark
// picks the encoding (EF BB BF UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE) and is
// skipped; without one the bytes are in the ANSI code page. Invalid UTF-8
// becomes U+FFFD, an odd last byte of UTF-16 is ignored, NULs are dropped.
// bytes holds size bytes of file content and becomes the lines' storage.
LineList decodeEventLog(BigBuffer bytes, std::size_t size);

// A line list that reads a file while other processes may go on reading
// and writing it, so a day's log the server still writes can be read. Its
// text stays in the file; the list keeps its index (see EventLogFileText.h).
class TStringList2 : public LineList {
public:
    // Replaces the lines by those of the file; throws PlatformError
    // "Cannot open file ..." when it cannot be opened, is too large or is
    // not a regular file.
    void LoadFromFile(const QString& FileName);
    // How many bytes of the file the last load read.
    qint64 bytesRead() const { return bytesRead_; }

private:
    qint64 bytesRead_ = 0;
};
