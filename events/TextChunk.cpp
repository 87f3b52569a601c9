/*
 * Holds a chunk of lines either in memory or as an index into a source that is read on demand. For
 * a chunk in its file, passes call readEnd() to size a read and read() to get the lines as an
 * in-memory chunk of their own. Single lines go through lineInFile(), which reads whole groups and
 * keeps them in a cache shared by all chunks. A failed read throws out of read(), while
 * lineInFile() gives an empty line and keeps the message for readFailure().
 */
#include "events/TextChunk.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <unordered_map>

namespace {

// The groups of lines the list read last, of all chunks: a screen of rows
// scattered over as many groups stays readable even once its file changed,
// and the cache stays a few megabytes (a group is about 7 KB).
class GroupCache {
public:
    static constexpr std::size_t Groups = 256;

    static GroupCache& instance() {
        static GroupCache cache;
        return cache;
    }

    // Returns a shared pointer, so a group stays alive for its reader even if it is dropped from
    // the cache meanwhile.
    std::shared_ptr<const TextChunk> find(std::uint64_t chunk, int group) {
        const std::lock_guard<std::mutex> hold(lock_);
        const auto it = groups_.find(key(chunk, group));
        if (it == groups_.end())
            return nullptr;
        it->second.lastUse = ++uses_;
        return it->second.text;
    }

    void put(std::uint64_t chunk, int group, std::shared_ptr<const TextChunk> text) {
        const std::lock_guard<std::mutex> hold(lock_);
        // The group unused for longest makes way. Reading happens outside the lock, so two threads
        // may miss the same group and both put it; the later text then replaces the earlier.
        if (groups_.size() >= Groups)
            groups_.erase(
                std::min_element(groups_.begin(), groups_.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                }));
        groups_[key(chunk, group)] = {std::move(text), ++uses_};
    }

    // A chunk that goes takes its groups along.
    void forget(std::uint64_t chunk) {
        const std::lock_guard<std::mutex> hold(lock_);
        std::erase_if(groups_, [&](const auto& entry) { return entry.first.first == chunk; });
    }

private:
    using Key = std::pair<std::uint64_t, int>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            // Without the multiplication, chunk 1 with group 2 and chunk 2 with group 1 would both
            // hash from 3.
            return std::hash<std::uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^
                                              std::uint64_t(k.second));
        }
    };
    struct Cached {
        // Must be a chunk in memory: dropping it under lock_ may destroy it, and the destructor of
        // a chunk in its file would lock again through forget().
        std::shared_ptr<const TextChunk> text;
        std::uint64_t lastUse = 0;
    };
    static Key key(std::uint64_t chunk, int group) { return {chunk, group}; }

    std::mutex lock_;
    std::unordered_map<Key, Cached, KeyHash> groups_;
    std::uint64_t uses_ = 0;
};

// Chunks are told apart in the cache by a number of their own: another
// chunk may later stand where one stood.
std::atomic<std::uint64_t> chunksMade{0};

} // namespace

// What a chunk in its file keeps in place of its text. The index is set once in inFile() and only
// read after that, so readers need no lock for it; failure is the part that changes later.
struct TextChunk::FileText {
    std::shared_ptr<const LineSource> source;
    std::vector<std::uint32_t> lineStarts; // and the end
    std::vector<std::uint64_t> special;
    std::optional<std::vector<int>> scanDecoded; // when the table keeps ASCII
    bool mayHoldWide = false;
    std::uint32_t readBytes = 0;

    std::uint64_t id = ++chunksMade;
    std::mutex lock; // of failure
    QString failure;

    std::shared_ptr<const TextChunk> readLines(int first, int last, const ByteTable* table,
                                               ReadFor why) const {
        std::vector<int> specialLines;
        if (why == ReadFor::AsciiScan && scanDecoded) {
            const auto begin = std::lower_bound(scanDecoded->begin(), scanDecoded->end(), first);
            const auto end = std::lower_bound(begin, scanDecoded->end(), last);
            for (auto k = begin; k != end; ++k)
                specialLines.push_back(*k - first);
        } else {
            specialLines = specialLinesOf(first, last);
        }
        // One start more than there are lines, so that the last line has its end.
        return source->read(std::span<const std::uint32_t>(lineStarts.data() + first,
                                                           std::size_t(last - first) + 1),
                            specialLines, table);
    }

    std::vector<int> specialLinesOf(int first, int last) const {
        std::vector<int> specialLines;
        for (int i = first; i < last;) {
            const int n = std::min(64 - i % 64, last - i);
            std::uint64_t word = special[std::size_t(i) / 64] >> (i % 64);
            // A shift by 64 would be undefined, so a full word goes unmasked.
            if (n < 64)
                word &= (std::uint64_t(1) << n) - 1;
            // Each step clears the lowest bit set, which gives the lines in ascending order.
            for (; word; word &= word - 1)
                specialLines.push_back(i - first + std::countr_zero(word));
            i += n;
        }
        return specialLines;
    }
};

TextChunk::TextChunk() = default;
TextChunk::~TextChunk() {
    if (file_)
        GroupCache::instance().forget(file_->id);
}

// Groups of this chunk held in the cache are not counted.
std::size_t TextChunk::bytesHeld() const {
    std::size_t bytes = minutes_.runs().size() * sizeof(LineMinutes::Run) + wideLines_.bytesHeld();
    for (const Store* s : {&text_, &nonAscii_})
        bytes += s->text.size() + s->offsets.size() * sizeof(std::uint32_t);
    if (file_) {
        bytes += file_->lineStarts.capacity() * sizeof(std::uint32_t) +
                 file_->special.capacity() * sizeof(std::uint64_t);
        if (file_->scanDecoded)
            bytes += file_->scanDecoded->capacity() * sizeof(int);
    }
    return bytes;
}

std::shared_ptr<TextChunk> TextChunk::fromParts(Store text, Store nonAscii, WideLines wideLines,
                                                LineMinutes minutes, const ByteTable* table) {
    // Offsets hold one entry more than there are lines: 3 lines need 4, the first of them 0. The
    // second store has a line for each wide line only.
    Q_ASSERT(!text.offsets.empty() && text.offsets.front() == 0);
    Q_ASSERT(!nonAscii.offsets.empty() && nonAscii.offsets.front() == 0);
    Q_ASSERT(int(text.offsets.size()) - 1 == wideLines.lineCount());
    Q_ASSERT(int(nonAscii.offsets.size()) - 1 == wideLines.wideCount());
    Q_ASSERT(minutes.lineCount() == wideLines.lineCount());
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->text_ = std::move(text);
    chunk->nonAscii_ = std::move(nonAscii);
    chunk->wideLines_ = std::move(wideLines);
    chunk->minutes_ = std::move(minutes);
    chunk->table_ = table;
    return chunk;
}

std::shared_ptr<TextChunk> TextChunk::inFile(std::shared_ptr<const LineSource> source,
                                             FileIndex index, const ByteTable* table,
                                             std::uint32_t readBytes) {
    const int lines = int(index.lineStarts.size()) - 1;
    // One bit per line, rounded up to whole words: 65 lines need 2. Checked before the index is
    // moved from.
    Q_ASSERT(index.special.size() == (std::size_t(lines) + 63) / 64);
    Q_ASSERT(index.minutes.lineCount() == lines);
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->file_ = std::make_unique<FileText>();
    FileText& file = *chunk->file_;
    file.source = std::move(source);
    file.lineStarts = std::move(index.lineStarts);
    file.special = std::move(index.special);
    // For other tables the list stays unset, and readLines() takes the special bits even for an
    // ASCII scan.
    if (keepsAscii(table))
        file.scanDecoded = std::move(index.scanDecoded);
    file.mayHoldWide = index.mayHoldWide;
    file.readBytes = readBytes;
    chunk->fileLines_ = lines;
    chunk->minutes_ = std::move(index.minutes);
    chunk->table_ = table;
    return chunk;
}

bool TextChunk::mayHoldWideLines() const {
    return file_ ? file_->mayHoldWide : wideLines_.wideCount() > 0;
}

TextChunk::Text TextChunk::read(int first, int last, ReadFor why) const {
    if (!file_)
        return {nullptr, this, 0};
    // Asks for at least one line, even when last is not past first.
    std::shared_ptr<const TextChunk> text =
        file_->readLines(first, std::max(first + 1, last), table_, why);
    // Taken before the move below, which leaves text null.
    const TextChunk* chunk = text.get();
    return {std::move(text), chunk, first};
}

int TextChunk::readEnd(int first, int last) const {
    if (!file_)
        return last;
    const std::uint32_t* starts = file_->lineStarts.data();
    // The first line that ends past the bytes of one read ends it.
    const std::uint32_t* end =
        std::upper_bound(starts + first + 1, starts + last + 1, starts[first] + file_->readBytes);
    return std::max(first + 1, int(end - starts) - 1);
}

LineText TextChunk::lineInFile(int i) const {
    const int group = i / GroupLines;
    FileText& file = *file_;
    GroupCache& cache = GroupCache::instance();
    std::shared_ptr<const TextChunk> text = cache.find(file.id, group);
    if (!text) {
        try {
            // Reads the whole group, as neighbouring rows are likely to be asked for next; the
            // last group ends with the chunk.
            text =
                file.readLines(group * GroupLines, std::min(fileLines_, (group + 1) * GroupLines),
                               table_, ReadFor::Showing);
        } catch (const PlatformError& e) {
            // The list gets an empty line rather than an exception. Nothing is put in the cache,
            // so the next call for this group reads again.
            const std::lock_guard<std::mutex> hold(file.lock);
            file.failure = e.text();
            // Static, as the line returned points to it.
            static constexpr std::uint8_t Nothing = 0;
            return LineText(&Nothing, 0);
        }
        cache.put(file.id, group, text);
    }
    const TextChunk* chunk = text.get();
    // The group goes along with the line, since the cache may drop it at any time.
    return chunk->line(i - group * GroupLines).held(std::move(text));
}

// The message of the latest failed lineInFile(); a later read that succeeds does not clear it. The
// lock is needed because another thread may be writing the string.
QString TextChunk::readFailure() const {
    if (!file_)
        return {};
    const std::lock_guard<std::mutex> hold(file_->lock);
    return file_->failure;
}
