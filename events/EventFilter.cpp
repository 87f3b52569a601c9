#include "events/EventFilter.h"

#include "events/EventLine.h"
#include "events/TextOperations.h"
#include "events/TextScan.h"
#include "platform/BigBuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace textscan;

// A time bound, and as much of it as the chunk's storage can hold.
template <class Code> struct TimeBound {
    using Char = typename Code::Char;
    std::u16string units;
    std::vector<Char> stored; // units up to the first one with no code

    TimeBound(QStringView text, const Code& code)
        : units(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())) {
        for (char16_t c : units) {
            const std::optional<Char> s = code.encode(c);
            if (!s)
                break;
            stored.push_back(*s);
        }
    }

    // Ordinal comparison of the time t[0, n) with the bound: equal stored
    // units are equal code units, so only the first difference is decoded.
    int compare(const Char* t, std::size_t n, const Code& code) const {
        const std::size_t m = std::min(n, units.size());
        const std::size_t k = std::min(m, stored.size());
        const std::size_t i = firstMismatch(t, stored.data(), k);
        if (i < m)
            return code.decode(t[i]) < units[i] ? -1 : 1;
        return n == units.size() ? 0 : (n < units.size() ? -1 : 1);
    }
};

// 128 bits, one per position of a short text.
struct Positions {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    void set(std::size_t i) { (i < 64 ? low : high) |= std::uint64_t(1) << (i % 64); }
    Positions operator&(const Positions& o) const { return {low & o.low, high & o.high}; }
    Positions shiftedDown(std::size_t k) const {
        if (k == 0)
            return *this;
        if (k >= 64)
            return {high >> (k - 64), 0};
        return {low >> k | high << (64 - k), high >> k};
    }
    template <class F> bool any(F f) const {
        for (std::uint64_t w = low; w; w &= w - 1)
            if (f(std::size_t(std::countr_zero(w))))
                return true;
        for (std::uint64_t w = high; w; w &= w - 1)
            if (f(64 + std::size_t(std::countr_zero(w))))
                return true;
        return false;
    }
};

// The substring test against the type list. For a list of up to 128 units
// each unit has the set of positions where it stands; a Type can only start
// where its first unit stands and its last unit stands n - 1 further on,
// which leaves one place or none to compare.
template <class Char> class TypeListSearch {
public:
    // units: the list in the chunk's storage, nothing where it cannot hold a unit.
    explicit TypeListSearch(const std::vector<std::optional<Char>>& units) {
        for (const std::optional<Char>& u : units) {
            list_.push_back(u.value_or(Char(0)));
            holes_.push_back(!u);
            hasHoles_ = hasHoles_ || !u;
        }
        if (list_.size() > 128)
            return;
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (holes_[i])
                continue;
            if (list_[i] < 256)
                low_[list_[i]].set(i);
            else
                highAt(list_[i]).set(i);
        }
    }

    bool contains(const Char* s, std::size_t n) const {
        if (n == 0 || n > list_.size())
            return false;
        if (list_.size() > 128) {
            for (std::size_t p = 0; p + n <= list_.size(); ++p)
                if (matchesAt(p, s, n))
                    return true;
            return false;
        }
        const Positions starts = at(s[0]) & at(s[n - 1]).shiftedDown(n - 1);
        return starts.any([&](std::size_t p) { return matchesAt(p, s, n); });
    }

private:
    bool matchesAt(std::size_t p, const Char* s, std::size_t n) const {
        if (p + n > list_.size() || !equalUnits(list_.data() + p, s, n))
            return false;
        return !hasHoles_ ||
               std::none_of(holes_.begin() + std::ptrdiff_t(p),
                            holes_.begin() + std::ptrdiff_t(p + n), [](bool hole) { return hole; });
    }

    Positions at(Char u) const {
        if (u < 256)
            return low_[u];
        for (const auto& [unit, positions] : high_)
            if (unit == u)
                return positions;
        return {};
    }

    Positions& highAt(Char u) {
        for (auto& [unit, positions] : high_)
            if (unit == u)
                return positions;
        return high_.emplace_back(u, Positions{}).second;
    }

    std::vector<Char> list_;
    std::vector<bool> holes_;
    bool hasHoles_ = false;
    std::array<Positions, 256> low_{};
    std::vector<std::pair<Char, Positions>> high_;
};

// locateEventFields, with the first 16 bytes after the Time searched for the
// "|" at once: most Types are shorter. end is where the chunk's text ends.
template <class Char>
EventSplit splitLine(const Char* s, std::size_t n, [[maybe_unused]] const Char* end) {
    const std::span<const Char> line(s, n);
#ifdef TALLYGLASS_SSE2
    const std::size_t rest = std::min<std::size_t>(n, TimeLength + 1);
    if (std::size_t(end - (s + rest)) * sizeof(Char) >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + rest));
        unsigned mask = unsigned(_mm_movemask_epi8(equalLanes<Char>(v, splat(Char('|')))));
        if constexpr (sizeof(Char) == 2)
            mask &= 0x5555;
        const std::size_t inLine = std::min<std::size_t>((n - rest) * sizeof(Char), 16);
        mask &= inLine == 16 ? 0xFFFFu : (1u << inLine) - 1;
        if (mask) {
            EventSplit split;
            split.timeLength = qsizetype(std::min<std::size_t>(n, TimeLength));
            split.typeStart = qsizetype(rest);
            split.typeLength = qsizetype(std::countr_zero(mask) / sizeof(Char));
            split.descriptionStart = split.typeStart + split.typeLength + 1;
            split.descriptionLength =
                std::min(qsizetype(n) - split.descriptionStart, MaxDescriptionLength);
            return split;
        }
    }
#endif
    return locateEventFields(line);
}

// What the time and type tests make of a line. OtherType: it failed only the
// type test, and its Type is in none of the boxes, so the user cannot show it.
enum class Verdict : std::uint8_t { Dropped, Kept, OtherType };

// Types seen lately and their verdicts: a log has few distinct Types, so most
// lines are settled by comparing 16 bytes once.
class TypeMemo {
public:
    // The verdict remembered for the Type, or null: always for an empty Type,
    // one longer than 16 bytes or one too near the end of the text to read 16
    // bytes. A pointer rather than an optional keeps the per-line path short.
    template <class Char> const Verdict* find(const Char* type, std::size_t n, const Char* end) {
        bytes_ = n * sizeof(Char);
        if (std::endian::native != std::endian::little || n == 0 || bytes_ > 16 ||
            std::size_t(end - type) * sizeof(Char) < 16)
            return nullptr;
        std::memcpy(&w0_, type, 8);
        std::memcpy(&w1_, reinterpret_cast<const unsigned char*>(type) + 8, 8);
        w0_ &= mask(bytes_);
        w1_ &= mask(bytes_ - std::min<std::size_t>(bytes_, 8));
        entry_ = &entries_[std::size_t(((w0_ ^ bytes_) * 0x9E3779B97F4A7C15ull) >> 58)];
        if (entry_->bytes == bytes_ && entry_->w0 == w0_ && entry_->w1 == w1_)
            return &entry_->verdict;
        return nullptr;
    }
    // After a find() that gave nothing: remembers the verdict for that Type.
    Verdict remember(Verdict verdict) {
        if (entry_)
            *entry_ = {w0_, w1_, bytes_, verdict};
        entry_ = nullptr;
        return verdict;
    }

private:
    static std::uint64_t mask(std::size_t bytes) {
        return bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
    }
    struct Entry {
        std::uint64_t w0 = 0;
        std::uint64_t w1 = 0;
        std::size_t bytes = 0; // 0: empty
        Verdict verdict = Verdict::Dropped;
    };
    std::array<Entry, 64> entries_{};
    Entry* entry_ = nullptr;
    std::uint64_t w0_ = 0, w1_ = 0;
    std::size_t bytes_ = 0;
};

// An include or exclude entry, lower-cased and in the chunk's storage;
// nothing when no Description can hold it.
template <class Code>
std::optional<Needle<typename Code::Char>> descriptionNeedle(const QString& entry,
                                                             const Code& code) {
    if (entry.size() > MaxDescriptionLength)
        return std::nullopt;
    return makeNeedle(entry, code);
}

// The settings turned into one kind of chunk storage.
template <class Code> struct Query {
    using Char = typename Code::Char;

    Code code;
    TimeBound<Code> startTime;
    TimeBound<Code> endTime;
    bool typeTest;
    TypeListSearch<Char> types;
    TypeListSearch<Char> boxes; // every box's token
    bool includeTest;
    std::vector<Needle<Char>> include; // the entries this storage can hold
    std::vector<Needle<Char>> exclude;

    Query(const FilterSettings& settings, const Code& c)
        : code(c)
        , startTime(settings.StartTime, c)
        , endTime(settings.EndTime, c)
        , typeTest(!settings.TypeList.isEmpty())
        , types(encodeAll(settings.TypeList, c))
        , boxes(encodeAll(FilterSettings::allTypes(), c))
        , includeTest(!settings.IncludeList.isEmpty()) {
        for (const QString& entry : settings.IncludeList)
            if (auto needle = descriptionNeedle(entry, c))
                include.push_back(std::move(*needle));
        for (const QString& entry : settings.ExcludeList)
            if (auto needle = descriptionNeedle(entry, c))
                exclude.push_back(std::move(*needle));
    }

    static std::vector<std::optional<Char>> encodeAll(const QString& text, const Code& c) {
        std::vector<std::optional<Char>> units;
        for (QChar u : text)
            units.push_back(c.encode(u.unicode()));
        return units;
    }

    Verdict timeAndType(const Char* line, std::size_t n, const Char* end, EventSplit& split,
                        TypeMemo& memo) const {
        const std::size_t timeLength = std::min<std::size_t>(n, TimeLength);
        if (startTime.compare(line, timeLength, code) < 0 ||
            endTime.compare(line, timeLength, code) > 0)
            return Verdict::Dropped;
        split = splitLine(line, n, end);
        if (!typeTest)
            return Verdict::Kept;
        const Char* type = line + split.typeStart;
        const std::size_t length = std::size_t(split.typeLength);
        if (const Verdict* known = memo.find(type, length, end))
            return *known;
        return memo.remember(typeVerdict(type, length));
    }

    // Only a Type the list refuses is looked for among all the boxes.
    Verdict typeVerdict(const Char* type, std::size_t length) const {
        if (types.contains(type, length))
            return Verdict::Kept;
        return boxes.contains(type, length) ? Verdict::Dropped : Verdict::OtherType;
    }

    // Calls found(line) for each line of [first, last) whose Description holds
    // the needle; the chunk is scanned as one text, and each hit is checked to
    // lie in the Description of its line.
    template <class F>
    void forEachLineWith(const Needle<Char>& needle, const Char* text, const std::uint32_t* offsets,
                         int first, int last, F found) const {
        const std::size_t end = offsets[last];
        std::size_t pos = offsets[first];
        int line = first;
        for (;;) {
            const std::size_t p = findNeedle(text, pos, end, needle);
            if (p == NotFound)
                return;
            line = int(std::upper_bound(offsets + line + 1, offsets + last + 1, std::uint32_t(p)) -
                       offsets) -
                   1;
            const std::size_t start = offsets[line];
            const EventSplit s = locateEventFields(
                std::span<const Char>(text + start, lineSize(text, offsets, line)));
            const std::size_t descriptionStart = start + std::size_t(s.descriptionStart);
            if (p < descriptionStart) {
                pos = descriptionStart;
                continue;
            }
            if (p + needle.text.size() <= descriptionStart + std::size_t(s.descriptionLength))
                found(line);
            pos = offsets[line + 1];
        }
    }

    // Sets bit i - first of kept for each line i of [first, last) that
    // passes; kept starts cleared. Returns how many lines of the run are
    // hidden only for a Type in no box.
    qsizetype run(const Char* text, const std::uint32_t* offsets, int first, int last,
                  std::uint64_t* kept) const {
        const auto bit = [&](int i) { return std::uint64_t(1) << ((i - first) % 64); };
        const auto word = [&](int i) { return std::size_t(i - first) / 64; };
        const auto keep = [&](int i) { kept[word(i)] |= bit(i); };
        const Char* end = text + offsets[last];
        EventSplit split;
        TypeMemo memo;
        if (includeTest) {
            // Few lines hold an include entry: find them first, test only them.
            std::vector<int> candidates;
            for (const Needle<Char>& needle : include)
                forEachLineWith(needle, text, offsets, first, last,
                                [&](int line) { candidates.push_back(line); });
            if (include.size() > 1) {
                std::sort(candidates.begin(), candidates.end());
                candidates.erase(std::unique(candidates.begin(), candidates.end()),
                                 candidates.end());
            }
            qsizetype others = 0;
            for (int i : candidates) {
                const Char* line = text + offsets[i];
                const Verdict verdict =
                    timeAndType(line, lineSize(text, offsets, i), end, split, memo);
                if (verdict == Verdict::Dropped)
                    continue;
                const std::size_t d = std::size_t(split.descriptionStart);
                const std::size_t e = d + std::size_t(split.descriptionLength);
                if (std::any_of(exclude.begin(), exclude.end(), [&](const Needle<Char>& needle) {
                        return findNeedle(line, d, e, needle) != NotFound;
                    }))
                    continue;
                if (verdict == Verdict::Kept)
                    keep(i);
                else
                    ++others;
            }
            return others;
        }
        // Lines of other Types are marked apart, so that the exclude scan can
        // unmark them too; most runs have none and never allocate.
        std::vector<std::uint64_t> otherBits;
        for (int i = first; i < last; ++i) {
            const Verdict verdict =
                timeAndType(text + offsets[i], lineSize(text, offsets, i), end, split, memo);
            if (verdict == Verdict::Kept) {
                keep(i);
            } else if (verdict == Verdict::OtherType) {
                if (otherBits.empty())
                    otherBits.resize(word(last - 1) + 1);
                otherBits[word(i)] |= bit(i);
            }
        }
        // One scan of the whole run per entry beats a search in every line.
        for (const Needle<Char>& needle : exclude)
            forEachLineWith(needle, text, offsets, first, last, [&](int i) {
                kept[word(i)] &= ~bit(i);
                if (!otherBits.empty())
                    otherBits[word(i)] &= ~bit(i);
            });
        qsizetype others = 0;
        for (std::uint64_t w : otherBits)
            others += std::popcount(w);
        return others;
    }
};

std::size_t wordsFor(int lines) {
    return (std::size_t(lines) + 63) / 64;
}

struct Task {
    const TextChunk* chunk;
    int first; // line of the chunk
    int last;  // one past the last line
    int globalFirst;
    std::size_t firstWord; // of the kept bits
    std::size_t keptBefore = 0;
    qsizetype otherTypesHidden = 0;
};

class FastFilter {
public:
    // Turns the settings into every storage the lines use before any task
    // starts, so that tasks only read.
    FastFilter(const LineList& lines, const FilterSettings& settings) {
        // A placeholder matches no ASCII text and orders as the unit it
        // stands for against ASCII bounds: with only ASCII settings, the
        // 8-bit text judges wide lines as their units would.
        const auto asciiEntry = [](const QString& entry) { return isAscii(entry); };
        asciiOnly_ =
            isAscii(settings.StartTime) && isAscii(settings.EndTime) &&
            isAscii(settings.TypeList) &&
            std::all_of(settings.IncludeList.begin(), settings.IncludeList.end(), asciiEntry) &&
            std::all_of(settings.ExcludeList.begin(), settings.ExcludeList.end(), asciiEntry);
        for (const LineList::Segment& s : lines.segments()) {
            if (s.chunk->mayHoldWideLines() && !asciiOnly_ && !wide_)
                wide_.emplace(settings, WideCode{});
            if (!findBytes(s.chunk->byteTable()))
                bytes_.emplace_back(settings, ByteCode{s.chunk->byteTable()});
        }
    }

    qsizetype run(const Task& task, std::uint64_t* kept) const {
        const TextChunk::Text text = task.chunk->read(
            task.first, task.last, asciiOnly_ ? ReadFor::AsciiScan : ReadFor::Showing);
        const TextChunk& chunk = *text.text;
        const Task t{&chunk, task.first - text.firstLine, task.last - text.firstLine,
                     task.globalFirst, task.firstWord};
        const Query<ByteCode>& bytes = *findBytes(chunk.byteTable());
        qsizetype others = bytes.run(chunk.text(), chunk.offsets(), t.first, t.last, kept);
        if (wide_)
            chunk.wideLines().forEachWide(t.first, t.last, [&](int i) {
                // Judged again from its units (a wide line always comes as units).
                std::uint64_t asBytes = 0;
                others -= bytes.run(chunk.text(), chunk.offsets(), i, i + 1, &asBytes);
                std::uint64_t asUnits = 0;
                others += chunk.line(i).visit([&](auto units) {
                    const std::uint32_t offsets[] = {0, std::uint32_t(units.size())};
                    if constexpr (sizeof(units[0]) == 2)
                        return wide_->run(units.data(), offsets, 0, 1, &asUnits);
                    else
                        return bytes.run(units.data(), offsets, 0, 1, &asUnits);
                });
                const std::uint64_t bit = std::uint64_t(1) << ((i - t.first) % 64);
                std::uint64_t& word = kept[std::size_t(i - t.first) / 64];
                word = asUnits ? word | bit : word & ~bit;
            });
        return others;
    }

private:
    const Query<ByteCode>* findBytes(const ByteTable* table) const {
        for (const auto& q : bytes_)
            if (q.code.table == table)
                return &q;
        return nullptr;
    }

    bool asciiOnly_ = false;
    std::vector<Query<ByteCode>> bytes_;
    std::optional<Query<WideCode>> wide_; // for wide lines, when the settings are not all ASCII
};

} // namespace

FilterResult filterLines(const LineList& lines, const FilterSettings& settings, FilterPass pass,
                         const WorkProgress& progress) {
    const int perTask = std::max(1, pass.linesPerTask);
    std::vector<Task> tasks;
    std::size_t words = 0;
    for (const LineList::Segment& s : lines.segments())
        for (int done = 0; done < s.lineCount;) {
            const int first = s.firstLine + done;
            const int n =
                s.chunk->readEnd(first, first + std::min(perTask, s.lineCount - done)) - first;
            tasks.push_back({s.chunk, first, first + n, s.start + done, words});
            words += wordsFor(n);
            done += n;
        }
    const FastFilter filter(lines, settings);
    const int threads = pass.threadCount();

    // Each task marks its kept lines in its own words of one bit set...
    BigBuffer keptBits(words * sizeof(std::uint64_t));
    auto* bits = reinterpret_cast<std::uint64_t*>(keptBits.data());
    WorkPool::runShared(tasks.size(), threads, [&](std::size_t t) {
        progress.checkCancelled();
        Task& task = tasks[t];
        std::fill_n(bits + task.firstWord, wordsFor(task.last - task.first), 0);
        task.otherTypesHidden = filter.run(task, bits + task.firstWord);
    });

    // ...then writes their indexes where its lines go in the joined result.
    std::size_t total = 0;
    FilterResult result;
    for (Task& task : tasks) {
        result.otherTypesHidden += task.otherTypesHidden;
        task.keptBefore = total;
        for (std::size_t w = 0; w < wordsFor(task.last - task.first); ++w)
            total += std::size_t(std::popcount(bits[task.firstWord + w]));
    }
    std::vector<LineIndex>& kept = result.passed;
    kept.reserve(total);
    adviseHugePages(kept.data(), total * sizeof(LineIndex));
    kept.resize(total);
    WorkPool::runShared(tasks.size(), threads, [&](std::size_t t) {
        const Task& task = tasks[t];
        LineIndex* out = kept.data() + task.keptBefore;
        for (std::size_t w = 0; w < wordsFor(task.last - task.first); ++w)
            for (std::uint64_t word = bits[task.firstWord + w]; word; word &= word - 1)
                *out++ = LineIndex{task.globalFirst + int(w * 64) + std::countr_zero(word)};
    });
    return result;
}

void ApplyFilters(EventTable& table, const FilterSettings& settings) {
    table.rebuild(RowMap::ofLines(filterLines(table.EventLines, settings).passed), true);
}
