#pragma once

#include "events/LineList.h"
#include "sources/EventLogFile.h"
#include "sources/LoadedEvents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// How far a local event log file has been read, so that what is written to
// it later is read alone. A line is taken once its break has arrived.
struct FollowedFile {
    QString path;
    int lineCount = 0;   // lines held from it
    qint64 loadedTo = 0; // bytes the load read, until the file is looked at
    bool settled = false;
    // Where the next read starts: after the last break read, or where the
    // text starts.
    qint64 next = 0;
    // The last line held was read without its break and starts at next: what
    // comes later continues it, and it is read again whole.
    bool openLine = false;
    // The bytes read end in CR, so an LF next closes no further line.
    bool afterCr = false;
    std::optional<EventLogMark> mark; // none until the file has bytes to tell
    // The bytes just before next, as read: others there mean a new file.
    QByteArray tail;
};

// What a look at the followed files found.
struct FollowStep {
    // Every line as it stands now; lines [0, keptLines) are the ones held
    // before, and the rest replace those after them.
    LineList lines;
    int keptLines = 0;
    bool changed = false;
    QStringList reread; // files that shrank or were replaced: read again whole
    QStringList added;  // files of a new day that appeared in the folder
    QString error;      // a file that could not be read; the others were
};

// The files a local load read, followed from where it stopped. Plain values:
// a look runs on any thread with a copy, and what it returns replaces this
// only when its lines are shown.
class FollowedFiles {
public:
    FollowedFiles() = default;
    explicit FollowedFiles(const std::vector<LoadedPart>& parts);

    bool isEmpty() const { return files_.empty(); }
    const std::vector<FollowedFile>& files() const { return files_; }

    // Reads what was written to the files since the last look, and the files
    // of the days after the last one that appeared in its folder since
    // following began. held are the lines of the files as shown; the step's
    // lines replace them. Files that shrank or were replaced are read whole
    // again. Throws std::bad_alloc when memory runs out.
    FollowStep lookAgain(const LineList& held);

private:
    // The new lines of one file, and from which of its held lines they start.
    struct Growth {
        int replaceFrom = 0;
        LineList lines;
    };

    std::optional<Growth> grow(FollowedFile& file, bool& reread);
    void watchFolder(QStringList& added);

    std::vector<FollowedFile> files_;
    bool folderListed_ = false;
    QStringList folderNames_; // the last file's folder's event logs when listed first
};
