#include "sources/FollowedDay.h"

#include "events/LineReader.h"
#include "platform/AnsiCodePage.h"
#include "sources/LineCutter.h"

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

// Lines [first, first + n) of lines as a list of their own. A slice of the
// answer would hold all of it, and its scratch file, as long as the day is
// shown: one more whole day for every request.
LineList ownLines(const LineList& lines, int first, int n) {
    LineReader reader(lines);
    QString text;
    for (int i = first; i < first + n; ++i) {
        text += reader.line(i).toString();
        text += u'\n';
    }
    return cutTextLines(std::move(text), AnsiCodePage::singleByteTable());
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
    LineReader answer(fetched);
    int same = 0;
    while (same < lineCount_ && same < fetched.count()) {
        const LineText before = was.line(firstLine_ + same);
        const LineText now = answer.line(same);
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
    lines.append(ownLines(fetched, same, fetched.count() - same));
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
