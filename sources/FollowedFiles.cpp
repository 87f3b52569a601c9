#include "sources/FollowedFiles.h"

#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "sources/LocalEventFiles.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Enough of a file's bytes before the read position to tell a replaced file
// from the one read, without reading much.
constexpr qint64 TailBytes = 64;
// How far back a break is looked for at a time.
constexpr qint64 BackBlock = 64 * 1024;

int unitSize(EventLogEncoding encoding) {
    return encoding == EventLogEncoding::Utf16Le || encoding == EventLogEncoding::Utf16Be ? 2 : 1;
}

char16_t unitAt(const std::uint8_t* p, EventLogEncoding encoding) {
    switch (encoding) {
    case EventLogEncoding::Utf16Le:
        return char16_t(p[0] | p[1] << 8);
    case EventLogEncoding::Utf16Be:
        return char16_t(p[0] << 8 | p[1]);
    default:
        return p[0];
    }
}

bool isBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r';
}

// Where the last break of p[0, n) ends, n a whole number of units; -1 when
// there is none.
qint64 endOfLastBreak(const std::uint8_t* p, qint64 n, EventLogEncoding encoding) {
    const int unit = unitSize(encoding);
    for (qint64 i = n - unit; i >= 0; i -= unit)
        if (isBreak(unitAt(p + i, encoding)))
            return i + unit;
    return -1;
}

QByteArray readAt(const ReadOnlyFile& file, qint64 at, qint64 n) {
    QByteArray bytes(n, Qt::Uninitialized);
    const qint64 got = file.readAt(at, bytes.data(), n);
    bytes.resize(std::max<qint64>(got, 0));
    return bytes;
}

// Finds where the held lines of a file the load read end: after the last
// break the load read, a line the load read without its break starting
// there.
void settle(FollowedFile& settled, const ReadOnlyFile& in) {
    FollowedFile file = settled;
    file.settled = true;
    const QByteArray head = readAt(in, 0, std::min<qint64>(3, file.loadedTo));
    file.mark = eventLogMark(reinterpret_cast<const std::uint8_t*>(head.constData()),
                             std::size_t(head.size()), file.loadedTo >= 3);
    if (!file.mark) {
        // Only the start of a mark was read: all of it is read again.
        file.openLine = file.lineCount > 0;
        settled = std::move(file);
        return;
    }
    const qint64 start = file.mark->size;
    const int unit = unitSize(file.mark->encoding);
    const qint64 end = start + std::max<qint64>(0, file.loadedTo - start) / unit * unit;
    file.next = start;
    for (qint64 blockEnd = end; blockEnd > start;) {
        const qint64 blockStart = std::max(start, blockEnd - BackBlock);
        const QByteArray block = readAt(in, blockStart, blockEnd - blockStart);
        if (block.size() != blockEnd - blockStart)
            return; // the file shrank under the look: the next one reads it again
        const auto* p = reinterpret_cast<const std::uint8_t*>(block.constData());
        const qint64 found = endOfLastBreak(p, block.size(), file.mark->encoding);
        if (found >= 0) {
            file.next = blockStart + found;
            file.afterCr = unitAt(p + found - unit, file.mark->encoding) == u'\r';
            break;
        }
        blockEnd = blockStart;
    }
    // NULs cut nothing: after the last break they make no line of their own.
    const QByteArray rest = readAt(in, file.next, end - file.next);
    file.openLine = file.lineCount > 0 && rest.count('\0') != rest.size();
    if (file.openLine)
        file.afterCr = false;
    file.tail =
        readAt(in, std::max<qint64>(0, file.next - TailBytes), std::min(file.next, TailBytes));
    settled = std::move(file);
}

} // namespace

FollowedFiles::FollowedFiles(const std::vector<LoadedPart>& parts) {
    files_.reserve(parts.size());
    for (const LoadedPart& part : parts) {
        FollowedFile file;
        file.path = part.name;
        file.lineCount = part.lineCount;
        file.loadedTo = part.bytes;
        files_.push_back(std::move(file));
    }
}

std::optional<FollowedFiles::Growth> FollowedFiles::grow(FollowedFile& file, bool& reread) {
    // A file rotated away and not yet made again has nothing new.
    if (!QFileInfo::exists(file.path))
        return std::nullopt;
    const std::unique_ptr<ReadOnlyFile> opened = openEventLogFile(file.path);
    const ReadOnlyFile& in = *opened;
    if (!file.settled)
        settle(file, in);
    if (!file.settled)
        return std::nullopt;
    const qint64 size = in.size();
    if (size < file.next ||
        readAt(in, file.next - file.tail.size(), file.tail.size()) != file.tail) {
        reread = true;
        TStringList2 lines;
        lines.LoadFromFile(file.path);
        FollowedFile again;
        again.path = file.path;
        again.lineCount = lines.count();
        again.loadedTo = lines.bytesRead();
        settle(again, in);
        file = std::move(again);
        return Growth{0, std::move(lines)};
    }
    if (size == file.next)
        return std::nullopt;

    BigBuffer bytes{std::size_t(size - file.next)};
    const qint64 got = readEventLogBytes(in, file.path, file.next, bytes.data(), size - file.next);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    qint64 start = 0;
    if (file.next == 0) {
        file.mark = eventLogMark(p, std::size_t(got), false);
        if (!file.mark)
            return std::nullopt;
        start = file.mark->size;
    }
    const EventLogEncoding encoding = file.mark->encoding;
    const int unit = unitSize(encoding);
    const qint64 usable = start + (got - start) / unit * unit;
    const qint64 found = endOfLastBreak(p + start, usable - start, encoding);
    if (found < 0)
        return std::nullopt; // the last line is still being written
    const qint64 end = start + found;
    if (file.afterCr && unitAt(p + start, encoding) == u'\n')
        start += unit;
    const bool endsInCr = unitAt(p + end - unit, encoding) == u'\r';
    // The cut writes over the bytes, so what the next look compares goes first.
    const qint64 kept = std::min(end, TailBytes);
    QByteArray tail = (file.tail + QByteArray(reinterpret_cast<const char*>(p + end - kept), kept))
                          .right(TailBytes);
    LineList lines =
        decodeEventLogText(std::move(bytes), std::size_t(start), std::size_t(end), encoding);
    const int replaceFrom = file.openLine ? file.lineCount - 1 : file.lineCount;
    file.afterCr = endsInCr;
    file.tail = std::move(tail);
    file.next += end;
    file.openLine = false;
    file.lineCount = replaceFrom + lines.count();
    return Growth{replaceFrom, std::move(lines)};
}

void FollowedFiles::watchFolder(QStringList& added) {
    const QFileInfo last(files_.back().path);
    const QString folder = FileSystem::includeTrailingPathDelimiter(last.absolutePath());
    const QStringList names = FileSystem::findEntries(folder, LocalEventFiles::FilePattern);
    if (!folderListed_) {
        folderListed_ = true;
        folderNames_ = names;
        return;
    }
    QStringList appeared;
    for (const QString& name : names)
        if (!folderNames_.contains(name, Qt::CaseInsensitive) &&
            LocalEventFiles::listsBefore(last.fileName(), name))
            appeared.append(name);
    std::stable_sort(appeared.begin(), appeared.end(), LocalEventFiles::listsBefore);
    for (const QString& name : appeared) {
        FollowedFile file;
        file.path = folder + name;
        file.settled = true;
        files_.push_back(std::move(file));
        added.append(name);
    }
    folderNames_ = names;
}

FollowStep FollowedFiles::lookAgain(const LineList& held) {
    FollowStep step;
    step.lines = held;
    step.keptLines = held.count();
    int heldCount = 0;
    for (const FollowedFile& file : files_)
        heldCount += file.lineCount;
    // Lines that are not those of the files (none, or others shown since)
    // are not followed.
    if (files_.empty() || heldCount != held.count())
        return step;
    try {
        watchFolder(step.added);
    } catch (const PlatformError& e) {
        step.error = e.text();
    }

    LineList lines;
    int start = 0;  // of the file's lines in held
    int copied = 0; // held lines taken into lines
    for (FollowedFile& file : files_) {
        const int count = file.lineCount;
        bool reread = false;
        std::optional<Growth> growth;
        try {
            growth = grow(file, reread);
        } catch (const PlatformError& e) {
            qCWarning(lcLoad) << "following" << file.path << "failed:" << e.text();
            if (step.error.isEmpty())
                step.error = e.text();
        }
        if (growth) {
            if (!step.changed)
                step.keptLines = start + growth->replaceFrom;
            step.changed = true;
            lines.append(held, copied, start + growth->replaceFrom - copied);
            lines.append(growth->lines);
            copied = start + count;
            if (reread)
                step.reread.append(QFileInfo(file.path).fileName());
        }
        start += count;
    }
    if (step.changed) {
        lines.append(held, copied, held.count() - copied);
        step.lines = std::move(lines);
    }
    return step;
}
