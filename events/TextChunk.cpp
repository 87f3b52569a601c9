#include "events/TextChunk.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {
// Groups the list keeps read: a screen of rows scattered over as many
// groups stays readable even once its file changed.
constexpr std::size_t CachedGroups = 512;
} // namespace

struct TextChunk::FileText {
    std::shared_ptr<const LineSource> source;
    std::vector<std::uint32_t> groupStarts; // and the end
    int lines = 0;
    std::uint32_t readBytes = 0;

    struct Cached {
        std::shared_ptr<const TextChunk> text;
        std::uint64_t lastUse = 0;
    };
    std::mutex lock;
    std::unordered_map<int, Cached> groups;
    std::uint64_t uses = 0;
    QString failure;

    std::shared_ptr<const TextChunk> readGroups(int first, int end, const ByteTable* table) const {
        const int lineEnd = std::min(lines, end * GroupLines);
        return source->read(groupStarts[std::size_t(first)], groupStarts[std::size_t(end)],
                            lineEnd - first * GroupLines, table);
    }
};

TextChunk::TextChunk() = default;
TextChunk::~TextChunk() = default;

std::size_t TextChunk::bytesHeld() const {
    std::size_t bytes = minutes_.runs().size() * sizeof(LineMinutes::Run) + widths_.bytesHeld();
    for (const Store* s : {&text_, &nonAscii_})
        bytes += s->text.size() + s->offsets.size() * sizeof(std::uint32_t);
    if (file_) {
        bytes += file_->groupStarts.capacity() * sizeof(std::uint32_t);
        const std::lock_guard<std::mutex> hold(file_->lock);
        for (const auto& [group, cached] : file_->groups)
            bytes += cached.text->bytesHeld();
    }
    return bytes;
}

std::shared_ptr<TextChunk> TextChunk::fromParts(Store text, Store nonAscii, LineWidths widths,
                                                LineMinutes minutes, const ByteTable* table) {
    Q_ASSERT(!text.offsets.empty() && text.offsets.front() == 0);
    Q_ASSERT(!nonAscii.offsets.empty() && nonAscii.offsets.front() == 0);
    Q_ASSERT(int(text.offsets.size()) - 1 == widths.lineCount());
    Q_ASSERT(int(nonAscii.offsets.size()) - 1 == widths.wideCount());
    Q_ASSERT(minutes.lineCount() == widths.lineCount());
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->text_ = std::move(text);
    chunk->nonAscii_ = std::move(nonAscii);
    chunk->widths_ = std::move(widths);
    chunk->minutes_ = std::move(minutes);
    chunk->table_ = table;
    return chunk;
}

std::shared_ptr<TextChunk> TextChunk::inFile(std::shared_ptr<const LineSource> source,
                                             std::vector<std::uint32_t> groupStarts, int lines,
                                             int wideLines, LineMinutes minutes,
                                             const ByteTable* table, std::uint32_t readBytes) {
    Q_ASSERT(groupStarts.size() == std::size_t((lines + GroupLines - 1) / GroupLines) + 1);
    Q_ASSERT(minutes.lineCount() == lines);
    std::shared_ptr<TextChunk> chunk(new TextChunk);
    chunk->file_ = std::make_unique<FileText>();
    chunk->file_->source = std::move(source);
    chunk->file_->groupStarts = std::move(groupStarts);
    chunk->file_->lines = lines;
    chunk->file_->readBytes = readBytes;
    chunk->fileLines_ = lines;
    chunk->fileWideLines_ = wideLines;
    chunk->minutes_ = std::move(minutes);
    chunk->table_ = table;
    return chunk;
}

TextChunk::Text TextChunk::read(int first, int last) const {
    if (!file_)
        return {nullptr, this, 0};
    const int firstGroup = first / GroupLines;
    const int endGroup = (std::max(first + 1, last) + GroupLines - 1) / GroupLines;
    std::shared_ptr<const TextChunk> text = file_->readGroups(firstGroup, endGroup, table_);
    const TextChunk* chunk = text.get();
    return {std::move(text), chunk, firstGroup * GroupLines};
}

int TextChunk::readEnd(int first, int last) const {
    if (!file_)
        return last;
    const std::vector<std::uint32_t>& starts = file_->groupStarts;
    const std::size_t firstGroup = std::size_t(first / GroupLines);
    std::size_t end = firstGroup + 1;
    while (std::size_t(last) > end * GroupLines && end + 1 < starts.size() &&
           starts[end + 1] - starts[firstGroup] <= file_->readBytes)
        ++end;
    return std::min(last, int(end) * GroupLines);
}

LineText TextChunk::lineInFile(int i) const {
    const int group = i / GroupLines;
    FileText& file = *file_;
    std::shared_ptr<const TextChunk> text;
    {
        const std::lock_guard<std::mutex> hold(file.lock);
        if (const auto it = file.groups.find(group); it != file.groups.end()) {
            it->second.lastUse = ++file.uses;
            text = it->second.text;
        }
    }
    if (!text) {
        try {
            text = file.readGroups(group, group + 1, table_);
        } catch (const PlatformError& e) {
            const std::lock_guard<std::mutex> hold(file.lock);
            file.failure = e.text();
            return {};
        }
        const std::lock_guard<std::mutex> hold(file.lock);
        if (file.groups.size() >= CachedGroups) {
            const auto oldest = std::min_element(
                file.groups.begin(), file.groups.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            file.groups.erase(oldest);
        }
        file.groups[group] = {text, ++file.uses};
    }
    const TextChunk* chunk = text.get();
    return chunk->line(i - group * GroupLines).held(std::move(text));
}

QString TextChunk::readFailure() const {
    if (!file_)
        return {};
    const std::lock_guard<std::mutex> hold(file_->lock);
    return file_->failure;
}
