#pragma once

#include "events/LineList.h"

// What the latest load of the file selection dialog delivered: the raw event
// lines, and how many files or days were appended.
struct LoadedEvents {
    LineList LoadedLines;
    int LoadedFileCount = 0;
};
