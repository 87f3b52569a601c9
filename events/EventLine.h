#pragma once

#include "events/LineText.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <span>

// Where the three fields of an event line stand, in code units from the
// start of the line.
struct EventSplit {
    qsizetype timeLength = 0;
    qsizetype typeStart = 0;
    qsizetype typeLength = 0;
    qsizetype descriptionStart = 0;
    qsizetype descriptionLength = 0;
};

struct EventRow {
    QString Time;
    QString Type;
    QString Description;
    bool operator==(const EventRow&) const = default;
};

constexpr qsizetype TimeLength = 19;
constexpr qsizetype MaxDescriptionLength = 9999;

template <class Char> qsizetype indexOfBar(std::span<const Char> s, qsizetype from) {
    if constexpr (sizeof(Char) == 1) {
        const void* hit = std::memchr(s.data() + from, '|', s.size() - std::size_t(from));
        return hit ? static_cast<const Char*>(hit) - s.data() : -1;
    } else {
        const auto it = std::find(s.begin() + from, s.end(), Char('|'));
        return it == s.end() ? -1 : it - s.begin();
    }
}

// Time is the first 19 code units; the 20th is dropped whatever it is; Type
// runs to the first "|" after it and Description follows that "|" (or, with no
// "|", is the whole rest), cut to 9999 code units.
template <class Char> EventSplit locateEventFields(std::span<const Char> s) {
    const qsizetype n = qsizetype(s.size());
    EventSplit split;
    split.timeLength = std::min(n, TimeLength);
    const qsizetype rest = std::min(n, TimeLength + 1);
    const qsizetype bar = indexOfBar(s, rest);
    split.typeStart = rest;
    split.typeLength = bar < 0 ? 0 : bar - rest;
    split.descriptionStart = bar < 0 ? rest : bar + 1;
    split.descriptionLength = std::min(n - split.descriptionStart, MaxDescriptionLength);
    return split;
}

inline EventSplit locateEventFields(LineText line) {
    return line.visit([](auto s) { return locateEventFields(s); });
}

EventRow SplitEventLine(LineText line);
EventRow SplitEventLine(QStringView line);
