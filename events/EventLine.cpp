/*
 * Turns an event line into three strings, both overloads cutting where locateEventFields says.
 */
#include "events/EventLine.h"

EventRow SplitEventLine(LineText line) {
    const EventSplit s = locateEventFields(line);
    // A line of 19 units or fewer is all Time, leaving Type and Description empty.
    return {line.mid(0, s.timeLength).toString(), line.mid(s.typeStart, s.typeLength).toString(),
            line.mid(s.descriptionStart, s.descriptionLength).toString()};
}

EventRow SplitEventLine(QStringView line) {
    return SplitEventLine(LineText(reinterpret_cast<const char16_t*>(line.utf16()), line.size()));
}
