#pragma once

#include "events/LineList.h"

#include <QString>
#include <memory>
#include <vector>

struct RemoteSource;

// A file or day a load appended, so that following can ask it again for what
// was written since.
struct LoadedPart {
    QString name;      // a local file's path, or a remote day's list entry
    int lineCount = 0; // its lines, appended after those of the parts before
    qint64 bytes = 0;  // of a local file, how many were read
};

// What the latest load of the file selection dialog delivered: the raw event
// lines, and how many files or days were appended.
struct LoadedEvents {
    LineList LoadedLines;
    int LoadedFileCount = 0;
    std::vector<LoadedPart> parts; // in the order their lines stand
    bool remote = false;           // the parts are days of a server
    // Of a remote load: the server to ask for a day again.
    std::shared_ptr<const RemoteSource> source;
};

// How a load ended: the lines of the files or days it appended, and on
// failure the message to show, with its cause for the box's details.
struct LoadResult {
    LoadedEvents events;
    QString error;  // empty when every file or day was loaded
    QString detail; // the cause behind error, when there is more to say
    bool failed() const { return !error.isEmpty(); }
};
