#pragma once

#include "events/FilterSettings.h"
#include "events/LineList.h"
#include "events/RowGrowth.h"
#include "events/RowMap.h"
#include "sources/FollowedDay.h"
#include "sources/FollowedFiles.h"
#include "sources/LoadReport.h"
#include "sources/LoadedEvents.h"

#include <QDate>
#include <memory>
#include <optional>

struct FollowUpdate;

// The lines and rows shown, which a look at the followed logs grows: how many
// lines of other types the rows leave out, and the filter while one is set.
struct ShownRows {
    LineList lines;
    RowMap rows;
    qsizetype otherTypesHidden = 0;
    std::optional<FilterSettings> filter;
};

// What following reads: the files of a local load, or today's day of a
// remote load and the server to ask for it. Plain values: a look runs on any
// thread with a copy, and what it returns replaces this only once its lines
// are shown.
class FollowedLogs {
public:
    FollowedLogs() = default;
    // What events brought: its files, or its day whose date is today.
    FollowedLogs(const LoadedEvents& events, QDate today);

    bool isRemote() const { return remote_; }
    // Nothing to look at: no files, or no day of today.
    bool isEmpty() const { return remote_ ? day_.isEmpty() || !source_ : files_.isEmpty(); }
    const FollowedFiles& files() const { return files_; }

    // Reads what the files gained since the last look, or asks the server for
    // the day again, and judges the new lines as the rows shown were judged.
    // A failure comes back as the step's error; throws WorkCancelled once
    // report tells so.
    FollowUpdate lookAgain(const ShownRows& shown, LoadReport& report) const;

private:
    bool remote_ = false;
    FollowedFiles files_;
    FollowedDay day_;
    std::shared_ptr<const RemoteSource> source_;
};

// What a look found, the rows of it, and how far the logs are read once it
// is shown.
struct FollowUpdate {
    FollowStep step;
    GrownRows rows;
    // None when the look failed part-way: what is followed stays as it was.
    std::optional<FollowedLogs> followed;
};
