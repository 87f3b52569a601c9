#include "events/LineList.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

LineList LineList::fromText(QStringView text) {
    LineList list;
    list.appendChunk(LineCutter::cut(text));
    return list;
}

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
    count_ = 0;
}

void LineList::appendLines(std::shared_ptr<const TextChunk> chunk, int firstLine, int n) {
    if (n <= 0)
        return;
    if (n > std::numeric_limits<int>::max() - count_)
        throw PlatformError(QStringLiteral("Too many lines: a list holds at most %1")
                                .arg(std::numeric_limits<int>::max()));
    Segment s{std::move(chunk), firstLine, n, count_};
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        if (last.chunk == s.chunk && last.firstLine + last.lineCount == firstLine) {
            last.lineCount += n;
            count_ += n;
            return;
        }
    }
    segments_.push_back(std::move(s));
    count_ += n;
}

void LineList::appendChunk(std::shared_ptr<const TextChunk> chunk) {
    const int n = chunk->lineCount();
    appendLines(std::move(chunk), 0, n);
}

void LineList::append(const LineList& other) {
    append(other, 0, other.count());
}

void LineList::append(const LineList& other, int first, int n) {
    Q_ASSERT(first >= 0 && n >= 0 && first + n <= other.count());
    if (n == 0)
        return;
    const int end = first + n;
    auto it = std::upper_bound(other.segments_.begin(), other.segments_.end(), first,
                               [](int index, const Segment& s) { return index < s.start; }) -
              1;
    // Copy first: other may be this list.
    const std::vector<Segment> source(it, other.segments_.end());
    for (const Segment& s : source) {
        if (s.start >= end)
            break;
        const int from = std::max(first, s.start);
        const int to = std::min(end, s.start + s.lineCount);
        appendLines(s.chunk, s.firstLine + (from - s.start), to - from);
    }
}

std::size_t LineList::bytesHeld() const {
    std::unordered_set<const TextChunk*> seen;
    std::size_t bytes = segments_.capacity() * sizeof(Segment);
    for (const Segment& s : segments_)
        if (seen.insert(s.chunk.get()).second)
            bytes += s.chunk->bytesHeld();
    return bytes;
}

QString LineList::text() const {
    QString result;
    for (int i = 0; i < count_; ++i) {
        result += at(i);
        result += QLatin1String("\r\n");
    }
    return result;
}

QStringList LineList::toStringList() const {
    QStringList result;
    result.reserve(count_);
    for (int i = 0; i < count_; ++i)
        result.append(at(i));
    return result;
}
