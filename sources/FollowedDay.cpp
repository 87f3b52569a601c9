#include "sources/FollowedDay.h"

#include "events/LineReader.h"

#include <cstring>
#include <type_traits>

namespace {

// Whether line begins with start, unit for unit.
bool beginsWith(const LineText& line, const LineText& start) {
    if (start.size() > line.size())
        return false;
    if (line.isBytes() && start.isBytes() && line.byteTable() == start.byteTable())
        return line.visit([&](auto units) {
            using Units = decltype(units);
            return start.visit([&](auto startUnits) {
                if constexpr (std::is_same_v<Units, decltype(startUnits)>)
                    return std::memcmp(units.data(), startUnits.data(), startUnits.size_bytes()) ==
                           0;
                else
                    return false; // bytes are never read as units
            });
        });
    for (qsizetype i = 0; i < start.size(); ++i)
        if (line.at(i) != start.at(i))
            return false;
    return true;
}

} // namespace

FollowStep FollowedDay::take(const LineList& held, const LineList& fetched) {
    FollowStep step;
    step.lines = held;
    step.keptLines = held.count();
    if (firstLine_ + lineCount_ > held.count())
        return step;
    // The day held may be left in a file: read in blocks, not line by line.
    LineReader was(held);
    int same = 0;
    while (same < lineCount_ && same < fetched.count()) {
        const LineText before = was.line(firstLine_ + same);
        const LineText now = fetched.line(same);
        if (before.size() != now.size() || !beginsWith(now, before))
            break;
        ++same;
    }
    // A last line read while it was being written may have grown since.
    const bool grew =
        same == lineCount_ || (same == lineCount_ - 1 && same < fetched.count() &&
                               beginsWith(fetched.line(same), held.line(firstLine_ + same)));
    if (same == lineCount_ && fetched.count() == lineCount_)
        return step;
    if (!grew)
        step.reread.append(entry_);
    step.changed = true;
    step.keptLines = firstLine_ + same;
    LineList lines;
    lines.append(held, 0, firstLine_ + same);
    lines.append(fetched, same, fetched.count() - same);
    const int after = firstLine_ + lineCount_;
    lines.append(held, after, held.count() - after);
    step.lines = std::move(lines);
    lineCount_ = fetched.count();
    return step;
}

FollowedDay todaysDay(const LoadedEvents& events, QDate today) {
    if (!events.remote)
        return {};
    const QString entry =
        QStringLiteral("EventLog") + today.toString(u"yyyy-MM-dd") + QStringLiteral(".txt");
    int firstLine = 0;
    for (const LoadedPart& part : events.parts) {
        if (part.name.compare(entry, Qt::CaseInsensitive) == 0)
            return FollowedDay(part.name, firstLine, part.lineCount);
        firstLine += part.lineCount;
    }
    return {};
}
