#pragma once

#include "events/LineList.h"

#include <QString>

// What the latest load of the file selection dialog delivered: the raw event
// lines, and how many files or days were appended.
struct LoadedEvents {
    LineList LoadedLines;
    int LoadedFileCount = 0;
};

// How a load ended: the lines of the files or days it appended, and on
// failure the message to show, with its cause for the box's details.
struct LoadResult {
    LoadedEvents events;
    QString error;  // empty when every file or day was loaded
    QString detail; // the cause behind error, when there is more to say
    bool failed() const { return !error.isEmpty(); }
};
