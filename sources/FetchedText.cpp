#include "sources/FetchedText.h"

#include "platform/PlatformError.h"
#include "platform/WorkPool.h"
#include "sources/EventLogFileText.h"
#include "sources/TextIndex.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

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
                                          const std::vector<int>& special,
                                          const ByteTable* table) const override {
        return readIndexedLines(
            starts, special, units_, narrow_, table,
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

namespace {

// One filling, one being written, one being indexed, one waiting: the
// receiving side waits only when storing falls behind.
constexpr int MaxBlocks = 4;

} // namespace

struct FetchedTextWriter::Block {
    BigBuffer buffer;
    std::size_t used = 0;   // bytes of text in it
    std::size_t stored = 0; // bytes at its start in scratch already: the line carried over
    std::size_t cut = 0;    // the lines before it are indexed with this block
    qint64 at = 0;          // where its first byte stands in the text
};

// What the receiving thread and the two storing ones share: a full block
// is written by one while the block before it is indexed by the other. They
// hold it too, so they never reach into a writer that is gone.
struct FetchedTextWriter::Pipeline : std::enable_shared_from_this<Pipeline> {
    Pipeline(std::shared_ptr<ScratchFile> scratch, TextUnits units, const ByteTable* narrow,
             std::size_t blockBytes)
        : scratch(std::move(scratch))
        , units(units)
        , narrow(narrow)
        , blockBytes(std::max<std::size_t>(blockBytes, 4))
        , indexer(units, narrow, EventLogBlockBytes) {}

    // The block's new bytes go to scratch.
    void write(Block& block) {
        const qint64 n = qint64(block.used - block.stored);
        const qint64 at = scratch->append(block.buffer.data() + block.stored, n);
        if (base < 0)
            base = at;
        Q_ASSERT(at == base + block.at + qint64(block.stored));
    }

    // Its lines before the cut go to the index; its text is written over.
    void index(Block& block) { indexer.add(block.buffer, 0, block.cut, block.at); }

    // Blocks waiting for one step, in order, and whether a thread of the
    // pool takes them.
    struct Stage {
        std::deque<Block> waiting;
        bool running = false;
    };

    // Passes block on to stage, starting a thread for it when none runs.
    // Called with lock held.
    void pass(Block block, Stage& stage, void (Pipeline::*step)(Stage&)) {
        stage.waiting.push_back(std::move(block));
        if (stage.running)
            return;
        stage.running = true;
        try {
            WorkPool::start(
                [self = shared_from_this(), &stage, step] { (self.get()->*step)(stage); });
        } catch (...) {
            stage.running = false;
            throw;
        }
    }

    // Takes the blocks of stage in order until none is left; work is skipped
    // once a step failed.
    template <class Work, class Next> void drain(Stage& stage, Work work, Next next) {
        std::unique_lock<std::mutex> hold(lock);
        while (!stage.waiting.empty()) {
            Block block = std::move(stage.waiting.front());
            stage.waiting.pop_front();
            hold.unlock();
            try {
                if (!failed)
                    work(block);
            } catch (...) {
                const std::lock_guard<std::mutex> failing(lock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
            hold.lock();
            next(std::move(block));
            changed.notify_all();
        }
        stage.running = false;
        changed.notify_all();
    }

    void runWriting(Stage& stage) {
        drain(
            stage, [&](Block& b) { write(b); },
            [&](Block b) { pass(std::move(b), indexing, &Pipeline::runIndexing); });
    }
    void runIndexing(Stage& stage) {
        drain(
            stage, [&](Block& b) { index(b); },
            [&](Block b) { spare.push_back(std::move(b.buffer)); });
    }

    // Waits until the full blocks are stored.
    void waitStored() {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return !writing.running && !indexing.running; });
    }

    void rethrowFailure() {
        if (!failed)
            return;
        const std::lock_guard<std::mutex> hold(lock);
        std::rethrow_exception(failure);
    }

    const std::shared_ptr<ScratchFile> scratch;
    const TextUnits units;
    const ByteTable* const narrow;
    const std::size_t blockBytes;
    qint64 base = -1; // where the text starts in scratch: the writing thread's
    // The indexing thread's, then the finishing one's.
    TextIndexer indexer;

    std::mutex lock;
    std::condition_variable changed;
    Stage writing;
    Stage indexing;
    std::vector<BigBuffer> spare;
    int blocks = 0; // made so far
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
};

FetchedTextWriter::FetchedTextWriter(std::shared_ptr<ScratchFile> scratch, TextUnits units,
                                     const ByteTable* narrow, std::size_t blockBytes)
    : pipeline_(std::make_shared<Pipeline>(std::move(scratch), units, narrow, blockBytes))
    , filling_(std::make_unique<Block>()) {}

FetchedTextWriter::~FetchedTextWriter() {
    pipeline_->waitStored();
}

BigBuffer FetchedTextWriter::freeBlock(std::size_t atLeast) {
    Pipeline& p = *pipeline_;
    std::unique_lock<std::mutex> hold(p.lock);
    p.changed.wait(hold, [&] { return !p.spare.empty() || p.blocks < MaxBlocks || p.failed; });
    if (p.failed)
        std::rethrow_exception(p.failure);
    if (!p.spare.empty()) {
        BigBuffer block = std::move(p.spare.back());
        p.spare.pop_back();
        if (block.size() >= atLeast)
            return block;
        --p.blocks;
    }
    hold.unlock();
    BigBuffer block{std::max(atLeast, p.blockBytes)};
    hold.lock();
    ++p.blocks;
    return block;
}

void FetchedTextWriter::add(const std::byte* bytes, std::size_t n) {
    pipeline_->rethrowFailure();
    while (n > 0) {
        Block& block = *filling_;
        if (block.buffer.size() == 0)
            block.buffer = freeBlock(pipeline_->blockBytes);
        const std::size_t part = std::min(n, block.buffer.size() - block.used);
        std::memcpy(block.buffer.data() + block.used, bytes, part);
        block.used += part;
        bytes += part;
        n -= part;
        if (block.used == block.buffer.size())
            handOver();
    }
}

// The full block goes to be stored up to its last line start; the line after
// it starts the next block.
void FetchedTextWriter::handOver() {
    Pipeline& p = *pipeline_;
    Block& block = *filling_;
    const std::size_t cut = lastLineStart(
        reinterpret_cast<const std::uint8_t*>(block.buffer.data()), 0, block.used, p.units);
    if (cut == 0) {
        // No line ends in it: it fills on, larger.
        BigBuffer larger{block.buffer.size() * 2};
        std::memcpy(larger.data(), block.buffer.data(), block.used);
        block.buffer = std::move(larger);
        return;
    }
    const std::size_t carried = block.used - cut;
    auto next = std::make_unique<Block>();
    next->buffer = freeBlock(2 * carried);
    if (carried)
        std::memcpy(next->buffer.data(), block.buffer.data() + cut, carried);
    next->used = next->stored = carried;
    next->at = block.at + qint64(cut);
    block.cut = cut;

    const std::lock_guard<std::mutex> hold(p.lock);
    Block full = std::move(block);
    filling_ = std::move(next);
    p.pass(std::move(full), p.writing, &Pipeline::runWriting);
}

LineList FetchedTextWriter::finish() {
    Pipeline& p = *pipeline_;
    p.waitStored();
    p.rethrowFailure();
    Block& last = *filling_;
    last.cut = last.used / unitBytes(p.units) * unitBytes(p.units);
    p.write(last);
    p.index(last);
    LineList lines;
    lines.appendChunk(
        p.indexer.chunk(std::make_shared<FetchedText>(p.scratch, p.base, p.units, p.narrow)));
    return lines;
}
