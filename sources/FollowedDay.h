#pragma once

#include "sources/FollowedFiles.h"
#include "sources/LoadedEvents.h"

#include <QDate>
#include <QString>

// A server's day that is still being written, asked for again now and then.
// Its lines are held among those of other days; an answer whose first lines
// are the held ones adds only the lines past them.
class FollowedDay {
public:
    FollowedDay() = default;
    FollowedDay(QString entry, int firstLine, int lineCount)
        : entry_(std::move(entry))
        , firstLine_(firstLine)
        , lineCount_(lineCount) {}

    bool isEmpty() const { return entry_.isEmpty(); }
    // The day's remote list entry, "EventLog" and its date and ".txt".
    const QString& entry() const { return entry_; }

    // Takes fetched, the day's lines as the server now gives them, into held,
    // every line shown. The held lines of the day that fetched still begins
    // with stay; a last one that only grew counts as held. When the others
    // changed, the day is in the step's reread.
    FollowStep take(const LineList& held, const LineList& fetched);

private:
    QString entry_;
    int firstLine_ = 0;
    int lineCount_ = 0;
};

// The day of a remote load whose date is today, or none.
FollowedDay todaysDay(const LoadedEvents& events, QDate today);
