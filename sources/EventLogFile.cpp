/*
 * Opens event log files, reads their bytes and turns bytes held in memory into lines. For
 * decoding, eventLogMark picks the encoding and decodeEventLogText hands the buffer to the
 * matching line cutter. TStringList2 takes another way in: it calls indexEventLogFile, which opens
 * and reads through the functions here and keeps an index instead of the text.
 */
#include "sources/EventLogFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "sources/EventLogFileText.h"
#include "sources/LineCutter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace {

// Lines whose characters all have a byte in the ANSI code page are held in it,
// as an ANSI file's are, whatever encoding they came in.
const ByteTable* narrowTable() {
    return AnsiCodePage::singleByteTable();
}

LineList decodeAnsi(BigBuffer bytes, std::size_t start, std::size_t size) {
    const ByteTable* table = AnsiCodePage::singleByteTable();
    // Without a table the code page has characters of more than one byte, so the text is decoded
    // as a whole before it is cut.
    if (!table) {
        QString text = AnsiCodePage::decode(QByteArrayView(
            reinterpret_cast<const char*>(bytes.data()) + start, qsizetype(size - start)));
        // The raw bytes are released before cutting, so they do not take up memory beside the
        // lines being built.
        bytes = BigBuffer();
        return cutTextLines(std::move(text), narrowTable());
    }
    return cutCodePageLines(std::move(bytes), start, size, table);
}

} // namespace

std::optional<EventLogMark> eventLogMark(const std::uint8_t* p, std::size_t size, bool complete) {
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return EventLogMark{EventLogEncoding::Utf8, 3};
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return EventLogMark{EventLogEncoding::Utf16Le, 2};
    if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return EventLogMark{EventLogEncoding::Utf16Be, 2};
    // EF or EF BB may yet become the UTF-8 mark, FF or FE a UTF-16 one.
    const bool markBegun = (size == 1 && (p[0] == 0xEF || p[0] == 0xFF || p[0] == 0xFE)) ||
                           (size == 2 && p[0] == 0xEF && p[1] == 0xBB);
    // With EF BB and complete false the answer is still open; with complete true the same two
    // bytes are plain ANSI text with a mark of size 0.
    if ((size == 0 || markBegun) && !complete)
        return std::nullopt;
    return EventLogMark{};
}

LineList decodeEventLogText(BigBuffer bytes, std::size_t start, std::size_t size,
                            EventLogEncoding encoding) {
    switch (encoding) {
    case EventLogEncoding::Utf8:
        return cutUtf8Lines(std::move(bytes), start, size, narrowTable());
    case EventLogEncoding::Utf16Le:
    case EventLogEncoding::Utf16Be:
        // This cutter counts in 16-bit units: a start of 2 bytes becomes unit 1, and a size of 9
        // bytes becomes 4 units.
        return cutUtf16Lines(std::move(bytes), start / 2, size / 2, narrowTable(),
                             encoding == EventLogEncoding::Utf16Be);
    case EventLogEncoding::Ansi:
        break;
    }
    return decodeAnsi(std::move(bytes), start, size);
}

LineList decodeEventLog(BigBuffer bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // With complete set there is a result for every input, so the dereference is valid. The mark
    // must be found before bytes is moved away, because p points into it.
    const EventLogMark mark = *eventLogMark(p, size, true);
    return decodeEventLogText(std::move(bytes), std::size_t(mark.size), size, mark.encoding);
}

QString cannotOpenText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(FileSystem::fullPath(fileName), reason);
}

std::unique_ptr<ReadOnlyFile> openEventLogFile(const QString& path) {
    // A pipe or a device would block the read for as long as nobody writes
    // to it, and has no end to read to.
    const QFileInfo info(path);
    // A missing path and a directory pass this test; they are left to the check after opening,
    // which takes its reason from the file itself.
    if (info.exists() && !info.isFile() && !info.isDir())
        throw PlatformError(cannotOpenText(
            path, QStringLiteral("It is not a regular file (a pipe, socket or device), "
                                 "which cannot be loaded.")));
    auto file = std::make_unique<ReadOnlyFile>(path);
    // The opened file is tested again, since another one may have taken the path after the first
    // look.
    if (!file->isOpen() || !file->isRegular())
        throw PlatformError(cannotOpenText(path, file->errorString()));
    return file;
}

qint64 readEventLogBytes(const ReadOnlyFile& file, const QString& path, qint64 offset,
                         std::byte* bytes, qint64 n) {
    // Only a negative count is an error here. A short read is returned as it is, and callers that
    // need all n bytes must compare.
    const qint64 got = file.readAt(offset, bytes, n);
    if (got < 0)
        throw PlatformError(QStringLiteral("Cannot read file \"%1\". %2")
                                .arg(FileSystem::fullPath(path), file.errorString()));
    return got;
}

void TStringList2::LoadFromFile(const QString& FileName) {
    // The new index is complete before anything is assigned, so a load that throws leaves the old
    // lines and byte count in place.
    IndexedEventLog file = indexEventLogFile(FileName);
    LineList::operator=(std::move(file.lines));
    bytesRead_ = file.bytes;
}
