#include "sources/FetchedText.h"

#include "platform/PlatformError.h"
#include "sources/EventLogFileText.h"
#include "sources/TextIndex.h"

namespace {

class FetchedText : public LineSource {
public:
    FetchedText(std::shared_ptr<ScratchFile> scratch, qint64 base, TextUnits units,
                const ByteTable* narrow)
        : scratch_(std::move(scratch))
        , base_(base)
        , units_(units)
        , narrow_(narrow) {}

    std::shared_ptr<const TextChunk> read(std::span<const std::uint32_t> starts,
                                          const std::vector<int>& special, const ByteTable* table,
                                          ReadFor why) const override {
        return readIndexedLines(
            starts, special, units_, narrow_, table, why,
            [&](qint64 offset, std::byte* bytes, qint64 n) {
                if (scratch_->readAt(base_ + offset, bytes, n) != n)
                    throw PlatformError(
                        QStringLiteral("Cannot read the text fetched back from \"%1\".")
                            .arg(ScratchFile::defaultFolder()),
                        scratch_->errorString());
            });
    }

private:
    std::shared_ptr<ScratchFile> scratch_;
    qint64 base_; // where the text starts in the scratch file
    TextUnits units_;
    const ByteTable* narrow_;
};

} // namespace

LineList storeFetchedText(const std::shared_ptr<ScratchFile>& scratch, TextUnits units,
                          BigBuffer buffer, std::size_t size, const ByteTable* narrow) {
    const qint64 bytes = qint64(size * unitBytes(units));
    const qint64 base = scratch->append(buffer.data(), bytes);
    TextIndexer indexer(units, narrow, EventLogBlockBytes);
    indexer.add(buffer, 0, std::size_t(bytes), 0);
    LineList lines;
    lines.appendChunk(indexer.chunk(std::make_shared<FetchedText>(scratch, base, units, narrow)));
    return lines;
}
