/*
 * Loads an event log in one pass over its bytes and keeps only an index of its lines.
 * indexEventLogFile fills a buffer, gives the whole lines in it to a TextIndexer and carries the
 * unfinished line over to the next round. The resulting chunk has an EventLogFileText as its
 * source, which opens the file again for each later read and checks it before any line is taken
 * from it. Files in a code page of more than a byte a character bypass all this and are decoded in
 * memory.
 */
#include "sources/EventLogFileText.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/ReadOnlyFile.h"
#include "sources/EventLogFile.h"
#include "sources/LineCutter.h"
#include "sources/TextIndex.h"

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Bytes kept from before where a file's index ends, to tell its text was
// not written over.
constexpr qint64 TailBytes = 64;

TextUnits unitsOf(EventLogEncoding encoding) {
    switch (encoding) {
    case EventLogEncoding::Utf8:
        return TextUnits::Utf8;
    case EventLogEncoding::Utf16Le:
        return TextUnits::Utf16;
    case EventLogEncoding::Utf16Be:
        return TextUnits::Utf16Swapped;
    case EventLogEncoding::Ansi:
        break;
    }
    return TextUnits::CodePage;
}

// Holds no open file between reads, only the path and what is needed to recognise the file. Its
// fields stay as the load set them, and each read makes its own ReadOnlyFile.
class EventLogFileText : public LineSource {
public:
    EventLogFileText(QString path, ReadOnlyFile::Identity identity, TextUnits units, qint64 end,
                     QByteArray tail)
        : path_(std::move(path))
        , identity_(identity)
        , units_(units)
        , end_(end)
        , tail_(std::move(tail)) {}

    std::shared_ptr<const TextChunk> read(std::span<const std::uint32_t> starts,
                                          const std::vector<int>& special,
                                          const ByteTable* table) const override {
        const ReadOnlyFile file(path_);
        if (!file.isOpen())
            changed(QStringLiteral("It cannot be opened: %1").arg(file.errorString()));
        if (!(file.identity() == identity_))
            changed(QStringLiteral("Another file took its place."));
        // Only a shorter file is refused: a log that has been appended to since the load still
        // serves its indexed lines.
        if (file.size() < end_)
            changed(QStringLiteral("It is shorter now."));
        // The tail is empty when nothing was indexed or the load could not read it back; this
        // comparison is then skipped.
        if (!tail_.isEmpty()) {
            QByteArray tail(tail_.size(), Qt::Uninitialized);
            // With end_ 1000 and a tail of 64 bytes, this compares bytes 936 to 999.
            if (file.readAt(end_ - tail.size(), tail.data(), tail.size()) != tail.size() ||
                tail != tail_)
                changed(QStringLiteral("Its text was written over."));
        }
        return readIndexedLines(starts, special, units_, AnsiCodePage::singleByteTable(), table,
                                [&](qint64 offset, std::byte* bytes, qint64 n) {
                                    // The file can still shrink between the size check above and
                                    // this read, so a short count is reported as a change too.
                                    if (readEventLogBytes(file, path_, offset, bytes, n) != n)
                                        changed(QStringLiteral("It is shorter now."));
                                });
    }

private:
    [[noreturn]] void changed(const QString& how) const {
        throw FileChanged(QStringLiteral("The file \"%1\" changed since it was loaded. Load it "
                                         "again to see its lines.")
                              .arg(FileSystem::fullPath(path_)),
                          how);
    }

    QString path_;
    ReadOnlyFile::Identity identity_;
    TextUnits units_;
    qint64 end_;
    QByteArray tail_;
};

// The lines of a whole file in memory, for code pages of more than a byte a
// character, whose lines are not cut from their bytes.
IndexedEventLog decodeWhole(const ReadOnlyFile& file, const QString& path, qint64 size) {
    BigBuffer bytes{std::size_t(size)};
    const qint64 got = readEventLogBytes(file, path, 0, bytes.data(), size);
    // The file may have shrunk since its size was taken, so only the bytes actually read are
    // decoded and counted.
    return {decodeEventLog(std::move(bytes), std::size_t(got)), got};
}

} // namespace

IndexedEventLog indexEventLogFile(const QString& path, std::size_t blockBytes) {
    const std::unique_ptr<ReadOnlyFile> opened = openEventLogFile(path);
    const ReadOnlyFile& file = *opened;
    // The size is taken once and bounds the whole load; text appended meanwhile is not read.
    const qint64 size = file.size();
    if (size > MaxEventLogFileSize)
        throw PlatformError(
            cannotOpenText(path, QStringLiteral("The file is 2 GiB or larger; event log files "
                                                "that large cannot be loaded.")));
    if (!AnsiCodePage::singleByteTable())
        return decodeWhole(file, path, size);

    // At least 4 bytes, so that a 3-byte mark fits into the first block, but no more than the file
    // holds: a blockBytes of 1 gives 4, or 3 for a file of 3 bytes.
    std::size_t capacity =
        std::size_t(std::min<qint64>(std::max<std::size_t>(blockBytes, 4), size));
    BigBuffer buffer{capacity};
    auto* p = reinterpret_cast<std::uint8_t*>(buffer.data());
    qint64 at = 0;        // where in the file buffer's first byte stands
    std::size_t have = 0; // bytes in the buffer
    // Fills the free end of the buffer, starting in the file where the buffered bytes stop. False
    // means that the recorded size is reached or the file gave nothing more.
    const auto readMore = [&] {
        const qint64 n = std::min<qint64>(qint64(capacity - have), size - (at + qint64(have)));
        const qint64 got =
            n > 0 ? readEventLogBytes(file, path, at + qint64(have), buffer.data() + have, n) : 0;
        have += std::size_t(got);
        return got > 0;
    };
    bool more = readMore();
    const EventLogMark mark = *eventLogMark(p, have, true);
    const TextUnits units = unitsOf(mark.encoding);
    TextIndexer indexer(units, AnsiCodePage::singleByteTable(), blockBytes, size);
    std::size_t start = std::size_t(mark.size);
    for (;;) {
        // A file that shrank while it was read ends where it ended.
        const bool last = !more || at + qint64(have) >= size;
        // The last block is taken to its end, since its final line need not be terminated; other
        // blocks stop where their last line starts.
        const std::size_t cut = last ? have : lastLineStart(p, start, have, units);
        if (!last && cut == 0) {
            // No line ends in the block: read on with a larger one.
            BigBuffer larger{capacity * 2};
            std::memcpy(larger.data(), buffer.data(), have);
            buffer = std::move(larger);
            capacity *= 2;
            // p must follow the buffer to its new memory. at and start stay as they are, so a mark
            // in the first block is still skipped when the larger block is searched.
            p = reinterpret_cast<std::uint8_t*>(buffer.data());
            more = readMore();
            continue;
        }
        const std::size_t u = unitBytes(units);
        // Drops an incomplete unit at the end: in UTF-16 with start 2 and have 9, end becomes 2 +
        // 7 / 2 * 2 = 8.
        const std::size_t end = last ? start + (have - start) / u * u : cut;
        indexer.add(buffer, start, end, at);
        if (last) {
            const qint64 indexed = at + qint64(end);
            const qint64 tailSize = std::min(TailBytes, indexed);
            QByteArray tail(tailSize, Qt::Uninitialized);
            // Read from the file rather than the buffer, which may hold fewer than 64 bytes and
            // whose text the indexer may have written over.
            if (file.readAt(indexed - tailSize, tail.data(), tailSize) != tailSize)
                tail.clear();
            auto source = std::make_shared<EventLogFileText>(path, file.identity(), units, indexed,
                                                             std::move(tail));
            LineList lines;
            lines.appendChunk(indexer.chunk(std::move(source)));
            // The count includes the mark and an odd last byte, which the index leaves out.
            return {std::move(lines), at + qint64(have)};
        }
        // With have 100 and cut 80, the last 20 bytes move to the front and at grows by 80, so the
        // buffer's first byte keeps its true place in the file. The ranges can overlap, hence
        // memmove.
        std::memmove(p, p + cut, have - cut);
        at += qint64(cut);
        have -= cut;
        // The mark stands only at the start of the file, so later blocks are text from their first
        // byte.
        start = 0;
        // If nothing more comes, the next round treats the carried bytes as the last block, which
        // ends the loop.
        more = readMore();
    }
}
