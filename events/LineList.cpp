/*
 * Keeps a list of lines as segments, each a run of lines in a shared chunk, and finds a line by
 * binary search over where the segments start. This relies on the segments being in order, without
 * gaps and never empty, with count_ as their total. Appending lengthens the last segment when the
 * new lines carry straight on from it and adds a segment otherwise. Segments hold plain pointers,
 * so each append takes hold of the chunk before a segment points at it.
 */
#include "events/LineList.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

const LineList::Segment& LineList::segmentOf(int i) const {
    Q_ASSERT(i >= 0 && i < count_);
    auto it = std::upper_bound(segments_.begin(), segments_.end(), i,
                               [](int index, const Segment& s) { return index < s.start; });
    return *(it - 1);
}

LineText LineList::line(int i) const {
    const Segment& s = segmentOf(i);
    return s.chunk->line(s.firstLine + (i - s.start));
}

void LineList::clear() {
    segments_.clear();
    chunks_.clear();
    count_ = 0;
}

void LineList::hold(const std::shared_ptr<const TextChunk>& chunk) {
    // Lines come in runs, most often a whole chunk or the rest of the last
    // one, so looking at the latest two keeps the list short without a search.
    const std::size_t n = chunks_.size();
    if ((n >= 1 && chunks_[n - 1] == chunk) || (n >= 2 && chunks_[n - 2] == chunk))
        return;
    chunks_.push_back(chunk);
}

void LineList::appendLines(std::shared_ptr<const TextChunk> chunk, int firstLine, int n) {
    if (n <= 0)
        return;
    // Compared by subtraction because count_ + n could itself overflow; it throws before the list
    // has changed.
    if (n > std::numeric_limits<int>::max() - count_)
        throw PlatformError(QStringLiteral("Too many lines: a list holds at most %1")
                                .arg(std::numeric_limits<int>::max()));
    hold(chunk);
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        if (last.chunk == chunk.get() && last.firstLine + last.lineCount == firstLine) {
            last.lineCount += n;
            count_ += n;
            return;
        }
    }
    segments_.push_back({chunk.get(), firstLine, n, count_});
    count_ += n;
}

void LineList::appendChunk(std::shared_ptr<const TextChunk> chunk) {
    // Counted before the call, since the argument that moves chunk away could be evaluated first.
    const int n = chunk->lineCount();
    appendLines(std::move(chunk), 0, n);
}

void LineList::append(const LineList& other) {
    if (other.isEmpty())
        return;
    if (other.count() > std::numeric_limits<int>::max() - count_)
        throw PlatformError(QStringLiteral("Too many lines: a list holds at most %1")
                                .arg(std::numeric_limits<int>::max()));
    // The loops below would add to the very vectors they walk, so a list appended to itself goes
    // through a copy, which shares the text.
    if (&other == this) {
        const LineList copy = other;
        append(copy);
        return;
    }
    for (const std::shared_ptr<const TextChunk>& chunk : other.chunks_)
        hold(chunk);
    const std::size_t needed = segments_.size() + other.segments_.size();
    // At least doubles the room, as reserving just what is needed would move all segments on
    // nearly every append.
    if (needed > segments_.capacity())
        segments_.reserve(std::max(needed, 2 * segments_.capacity()));
    const int base = count_;
    auto s = other.segments_.begin();
    if (!segments_.empty() && segments_.back().chunk == s->chunk &&
        segments_.back().firstLine + segments_.back().lineCount == s->firstLine) {
        segments_.back().lineCount += s->lineCount;
        ++s;
    }
    // Starts in other are shifted by the old count: after 100 lines, a segment that started at 40
    // starts at 140. This holds for the rest too when the first run was merged above.
    for (; s != other.segments_.end(); ++s)
        segments_.push_back({s->chunk, s->firstLine, s->lineCount, base + s->start});
    count_ += other.count();
}

void LineList::append(const LineList& other, int first, int n) {
    Q_ASSERT(first >= 0 && n >= 0 && first + n <= other.count());
    // Without this, end - 1 would lie before first, and before the whole list when first is 0.
    if (n == 0)
        return;
    const int end = first + n;
    const auto segmentAt = [&](int line) {
        return std::upper_bound(other.segments_.begin(), other.segments_.end(), line,
                                [](int index, const Segment& s) { return index < s.start; }) -
               1;
    };
    // Copies: other may be this list.
    const std::vector<Segment> source(segmentAt(first), segmentAt(end - 1) + 1);
    // Copied as well because appendLines may grow chunks_ when other is this list, while ownerOf
    // hands out references into the vector.
    const std::vector<std::shared_ptr<const TextChunk>> owners = other.chunks_;
    // Runs come a chunk at a time, so the owner found last is most often the
    // one sought.
    std::size_t found = 0;
    const auto ownerOf = [&](const TextChunk* chunk) -> const std::shared_ptr<const TextChunk>& {
        if (owners[found].get() != chunk)
            found = std::size_t(std::find_if(owners.begin(), owners.end(),
                                             [&](const auto& o) { return o.get() == chunk; }) -
                                owners.begin());
        Q_ASSERT(found < owners.size());
        return owners[found];
    };
    for (const Segment& s : source) {
        const int from = std::max(first, s.start);
        const int to = std::min(end, s.start + s.lineCount);
        appendLines(ownerOf(s.chunk), s.firstLine + (from - s.start), to - from);
    }
}

QString LineList::readFailure() const {
    for (const auto& chunk : chunks_)
        if (QString failure = chunk->readFailure(); !failure.isEmpty())
            return failure;
    return {};
}

std::size_t LineList::bytesHeld() const {
    // A chunk can be in chunks_ twice, and its text must count once.
    std::unordered_set<const TextChunk*> seen;
    std::size_t bytes = segments_.capacity() * sizeof(Segment) +
                        chunks_.capacity() * sizeof(std::shared_ptr<const TextChunk>);
    for (const auto& chunk : chunks_)
        if (seen.insert(chunk.get()).second)
            bytes += chunk->bytesHeld();
    return bytes;
}
