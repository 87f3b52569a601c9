#include "sources/TextIndex.h"

#include "platform/PlatformError.h"

#include <limits>

std::size_t unitBytes(TextUnits units) {
    return units == TextUnits::Utf16 || units == TextUnits::Utf16Swapped ? 2 : 1;
}

TextIndexer::TextIndexer(TextUnits units, const ByteTable* narrow, std::size_t readBytes)
    : units_(units)
    , narrow_(narrow)
    , readBytes_(std::uint32_t(readBytes)) {}

void TextIndexer::add(BigBuffer& buffer, std::size_t start, std::size_t end, qint64 at) {
    const std::size_t u = unitBytes(units_);
    index_.lineStarts.clear();
    index_.special.clear();
    indexLines(units_, buffer, start / u, end / u, narrow_, index_);
    if (index_.lines > std::numeric_limits<int>::max() - 1 - lines())
        throw PlatformError(QStringLiteral("Too many lines: a list holds at most %1")
                                .arg(std::numeric_limits<int>::max()));
    const int first = lines();
    // The last start is where the text ends, which the next block starts.
    const std::size_t added = index_.lineStarts.size() - 1;
    const std::size_t from = lineStarts_.size();
    lineStarts_.resize(from + added);
    const std::uint32_t base = std::uint32_t(at);
    const std::uint32_t* block = index_.lineStarts.data();
    std::uint32_t* starts = lineStarts_.data() + from;
    for (std::size_t k = 0; k < added; ++k)
        starts[k] = base + std::uint32_t(block[k] * u);
    textEnd_ = at + qint64(index_.lineStarts.back() * u);
    special_.resize((std::size_t(lines()) + 63) / 64);
    for (const int line : index_.special)
        special_[std::size_t(first + line) / 64] |= std::uint64_t(1) << ((first + line) % 64);
    wideLines_ += index_.wideLines;
    tableNeeded_ |= index_.tableNeeded;
    minutes_.append(index_.minutes);
    index_.minutes = {};
}

std::shared_ptr<TextChunk> TextIndexer::chunk(std::shared_ptr<const LineSource> source) {
    lineStarts_.push_back(std::uint32_t(textEnd_));
    lineStarts_.shrink_to_fit();
    special_.shrink_to_fit();
    return TextChunk::inFile(std::move(source), std::move(lineStarts_), std::move(special_),
                             wideLines_, std::move(minutes_), tableNeeded_ ? narrow_ : nullptr,
                             readBytes_);
}

std::shared_ptr<const TextChunk> readIndexedLines(std::span<const std::uint32_t> starts,
                                                  const std::vector<int>& special, TextUnits units,
                                                  const ByteTable* narrow, const ByteTable* table,
                                                  const ReadStored& read) {
    const qint64 from = starts.front();
    const qint64 n = qint64(starts.back()) - from;
    BigBuffer bytes{std::size_t(n)};
    read(from, bytes.data(), n);
    const std::size_t u = unitBytes(units);
    std::vector<std::uint32_t> offsets(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k)
        offsets[k] = std::uint32_t((starts[k] - from) / u);
    return cutKnownLines(units, std::move(bytes), std::move(offsets), special, narrow, table);
}
