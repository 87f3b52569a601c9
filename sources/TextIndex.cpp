#include "sources/TextIndex.h"

#include "platform/PlatformError.h"

#include <limits>

std::size_t unitBytes(TextUnits units) {
    return units == TextUnits::Utf16 || units == TextUnits::Utf16Swapped ? 2 : 1;
}

namespace {

// The share of lines an index keeps room for beyond those the first block
// foretells.
constexpr double SpareShare = 1.0 / 64;

// The unit at byte i of p.
char16_t unitAt(const std::uint8_t* p, std::size_t i, TextUnits units) {
    switch (units) {
    case TextUnits::Utf16:
        return char16_t(p[i] | p[i + 1] << 8);
    case TextUnits::Utf16Swapped:
        return char16_t(p[i] << 8 | p[i + 1]);
    case TextUnits::CodePage:
    case TextUnits::Utf8:
        break;
    }
    return p[i];
}

} // namespace

std::size_t lastLineStart(const std::uint8_t* p, std::size_t start, std::size_t end,
                          TextUnits units) {
    const std::size_t u = unitBytes(units);
    end = start + (end - start) / u * u;
    bool unitFollows = false; // other than NUL; an LF after a CR was found first
    for (std::size_t i = end; i > start;) {
        i -= u;
        const char16_t c = unitAt(p, i, units);
        if (c == u'\n' || (c == u'\r' && unitFollows))
            return i + u;
        unitFollows |= c != 0;
    }
    return 0;
}

TextIndexer::TextIndexer(TextUnits units, const ByteTable* narrow, std::size_t readBytes,
                         qint64 textBytes)
    : units_(units)
    , narrow_(narrow)
    , readBytes_(std::uint32_t(readBytes))
    , textBytes_(textBytes) {}

void TextIndexer::add(BigBuffer& buffer, std::size_t start, std::size_t end, qint64 at) {
    const std::size_t u = unitBytes(units_);
    index_.lineStarts.clear();
    index_.special.clear();
    index_.scanDecoded.clear();
    indexLines(units_, buffer, start / u, end / u, narrow_, index_);
    if (index_.lines > std::numeric_limits<int>::max() - 1 - lines())
        throw PlatformError(QStringLiteral("Too many lines: a list holds at most %1")
                                .arg(std::numeric_limits<int>::max()));
    const int first = lines();
    // The last start is where the text ends, which the next block starts.
    const std::size_t added = index_.lineStarts.size() - 1;
    const std::size_t from = lineStarts_.size();
    if (from == 0 && end > start && textBytes_ > qint64(end - start)) {
        // Lines of a log are much alike in length: the first block tells
        // about how many the whole text holds, and a little more is kept.
        const double perByte = double(added) / double(end - start);
        lineStarts_.reserve(std::size_t(perByte * double(textBytes_) * (1 + SpareShare)) + 64);
    }
    lineStarts_.resize(from + added);
    const std::uint32_t base = std::uint32_t(at);
    const std::uint32_t* block = index_.lineStarts.data();
    std::uint32_t* starts = lineStarts_.data() + from;
    for (std::size_t k = 0; k < added; ++k)
        starts[k] = base + std::uint32_t(block[k] * u);
    textEnd_ = at + qint64(index_.lineStarts.back() * u);
    std::vector<std::uint64_t>& special = file_.special;
    special.resize((std::size_t(lines()) + 63) / 64);
    for (const int line : index_.special)
        special[std::size_t(first + line) / 64] |= std::uint64_t(1) << ((first + line) % 64);
    for (const int line : index_.scanDecoded)
        scanDecoded_.push_back(first + line);
    file_.mayHoldWide |= index_.mayHoldWide;
    tableNeeded_ |= index_.tableNeeded;
    file_.minutes.append(index_.minutes);
    index_.minutes = {};
}

std::shared_ptr<TextChunk> TextIndexer::chunk(std::shared_ptr<const LineSource> source) {
    lineStarts_.push_back(std::uint32_t(textEnd_));
    // What was kept in advance and not used stays unless it is much: giving it
    // back copies the whole index.
    if (double(lineStarts_.capacity() - lineStarts_.size()) >
        2 * SpareShare * double(lineStarts_.size()))
        lineStarts_.shrink_to_fit();
    file_.lineStarts = std::move(lineStarts_);
    file_.special.shrink_to_fit();
    if (units_ != TextUnits::CodePage) {
        scanDecoded_.shrink_to_fit();
        file_.scanDecoded = std::move(scanDecoded_);
    }
    return TextChunk::inFile(std::move(source), std::move(file_), tableNeeded_ ? narrow_ : nullptr,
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
    const int shift = unitBytes(units) == 2 ? 1 : 0;
    std::vector<std::uint32_t> offsets(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k)
        offsets[k] = std::uint32_t(starts[k] - from) >> shift;
    return cutKnownLines(units, std::move(bytes), std::move(offsets), special, narrow, table);
}
