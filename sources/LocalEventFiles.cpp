/*
 * Finds event log files and reads them into one list of lines. The ways to load differ only in how
 * they build their paths; both end in loadFiles(), which has the files read in parallel and then
 * joins the results in path order on the calling thread. Joining stops at the first file that
 * failed, so what is delivered is an unbroken run from the first path on. Failures are returned in
 * the result, while a cancelled load leaves by an exception.
 */
#include "sources/LocalEventFiles.h"

#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/ShellFolders.h"
#include "platform/WorkPool.h"
#include "sources/EventLogFile.h"
#include "sources/LoadLimits.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Reads files on every core and hands each one's lines back in file order.
// After the first file that fails, and once the load is cancelled, no later
// file is started; a file not started has neither lines nor an error.
class ParallelFileReader {
public:
    // Exactly one of lines, error and outOfMemory is set once a file was tried; none of them means
    // that it was not started.
    struct Result {
        std::optional<LineList> lines;
        std::optional<PlatformError> error;
        bool outOfMemory = false;
        qint64 bytes = 0;
    };

    // paths and progress are kept as references, so both must outlive run(). The results get their
    // full size here and are not resized later, so each thread can write its own slot without a
    // lock.
    ParallelFileReader(const QStringList& paths, WorkProgress& progress)
        : paths_(paths)
        , progress_(progress)
        , results_(std::size_t(paths.size())) {}

    std::vector<Result> run() {
        // No more threads than files, but at least one: 8 cores and 3 files give 3, and an empty
        // list gives 1.
        const int threads = std::max(1, std::min(WorkPool::coreCount(), int(paths_.size())));
        WorkPool::runShared(std::size_t(paths_.size()), threads,
                            [this](std::size_t i) { read(int(i)); });
        // The results are moved out, so a reader serves for one run only.
        return std::move(results_);
    }

private:
    void read(int i) {
        // Files before the failed one are still read, because the caller keeps them. If file 5 has
        // failed, file 3 still starts and file 6 does not.
        if (i > firstFailure_.load() || progress_.cancelled())
            return;
        Result& result = results_[std::size_t(i)];
        progress_.reading(QFileInfo(paths_[i]).fileName(), i, int(paths_.size()));
        QElapsedTimer clock;
        clock.start();
        try {
            TStringList2 list;
            list.LoadFromFile(paths_[i]);
            // What was read, not the size now: the file may be growing.
            result.bytes = list.bytesRead();
            progress_.addBytes(result.bytes);
            result.lines = std::move(list);
            qCInfo(lcLoad) << "read" << paths_[i] << result.bytes << "bytes,"
                           << result.lines->count() << "lines in" << clock.elapsed() << "ms";
        } catch (const PlatformError& e) {
            // A failure is stored with its file and not passed on, since files before it may still
            // be in work on other threads.
            result.error = e;
        } catch (const std::bad_alloc&) {
            result.outOfMemory = true;
        }
        if (result.error || result.outOfMemory) {
            int seen = firstFailure_.load();
            // Lowers firstFailure_ to i unless a lower index is there already. A failed exchange
            // reloads seen, so the test runs again on the current value: with 5 stored, 3 replaces
            // it and 7 leaves it.
            while (i < seen && !firstFailure_.compare_exchange_weak(seen, i)) {
            }
        }
    }

    const QStringList& paths_;
    WorkProgress& progress_;
    std::vector<Result> results_;
    // Starts above any index, so that no file is skipped before the first failure.
    std::atomic<int> firstFailure_{std::numeric_limits<int>::max()};
};

} // namespace

QString LocalEventFiles::InitialLogFolder(const QString& LastFolder) {
    const QChar d = FileSystem::pathDelimiter();
    QString folder = LastFolder;
    if (folder.isEmpty())
        folder = GetSpecialFolderPath(CSIDL_APPDATA) + d + QStringLiteral("Orvane") + d +
                 QStringLiteral("Logs");
    // This also tests a folder passed in: one that is gone leads straight to the program's folder,
    // without a try of the default one.
    if (!FileSystem::directoryExists(folder))
        folder = FileSystem::programFolder();
    return folder;
}

QStringList LocalEventFiles::ListLogFolder(const QString& Folder) {
    QElapsedTimer clock;
    clock.start();
    QStringList names =
        FileSystem::findEntries(FileSystem::includeTrailingPathDelimiter(Folder), FilePattern);
    std::stable_sort(names.begin(), names.end(), listsBefore);
    qCInfo(lcLoad) << "listed" << Folder << ":" << names.size() << "event log files in"
                   << clock.elapsed() << "ms";
    return names;
}

LoadResult LocalEventFiles::LoadLocalFiles(const QString& folder, const QStringList& names,
                                           WorkProgress& progress) {
    const QString prefix = FileSystem::includeTrailingPathDelimiter(folder);
    QStringList paths;
    for (const QString& name : names)
        paths.append(prefix + name);
    return loadFiles(paths, progress);
}

// A folder without matching files counts as nothing selected, so the test comes after the folders
// are expanded.
LoadResult LocalEventFiles::loadPaths(const QStringList& paths, WorkProgress& progress) {
    const QStringList files = eventLogFilesOf(paths);
    if (files.isEmpty())
        return {{}, QStringLiteral("No files selected"), {}};
    return loadFiles(files, progress);
}

LoadResult LocalEventFiles::loadFiles(const QStringList& paths, WorkProgress& progress) {
    QElapsedTimer clock;
    clock.start();
    qCInfo(lcLoad) << "loading" << paths.size() << "files";
    LoadResult result;
    LoadedEvents& loaded = result.events;
    qint64 bytes = 0;
    try {
        int i = 0;
        // The results were moved out of the reader, so they stay valid in the loop although the
        // reader itself is a temporary.
        for (ParallelFileReader::Result& file : ParallelFileReader(paths, progress).run()) {
            if (file.outOfMemory)
                throw std::bad_alloc();
            if (file.error) {
                result.error = file.error->text();
                result.detail = file.error->detail();
                break;
            }
            // Files skipped because of a failure stand after it, and the loop has ended by then. A
            // gap met here can therefore only come from a cancellation.
            if (!file.lines)
                throw WorkCancelled();
            loaded.LoadedLines.append(*file.lines);
            loaded.parts.push_back({paths[i++], file.lines->count(), file.bytes});
            ++loaded.LoadedFileCount;
            bytes += file.bytes;
        }
    } catch (const std::bad_alloc&) {
        result.error = tooLargeForMemoryText(loaded.LoadedFileCount, int(paths.size()), bytes);
    }
    if (result.failed())
        qCWarning(lcLoad) << "load failed after" << loaded.LoadedFileCount << "of" << paths.size()
                          << "files:" << result.error << result.detail;
    else
        qCInfo(lcLoad) << "loaded" << loaded.LoadedFileCount << "files," << bytes << "bytes,"
                       << loaded.LoadedLines.count() << "lines in" << clock.elapsed() << "ms";
    return result;
}

// Equal names must give false, as the sorts need a strict order. The comparison goes by
// characters, so EventLog10.txt stands before EventLog9.txt.
bool LocalEventFiles::listsBefore(const QString& name, const QString& other) {
    return QString::compare(name, other, Qt::CaseInsensitive) < 0;
}

// A path that is not a folder is taken as it is, whether or not its name fits the pattern. Sorting
// goes by bare name across all folders, so b/EventLog1.txt comes before a/EventLog2.txt.
QStringList LocalEventFiles::eventLogFilesOf(const QStringList& paths) {
    struct Entry {
        QString name;
        QString path;
    };
    std::vector<Entry> entries;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            const QString folder = FileSystem::includeTrailingPathDelimiter(path);
            // Only the files: a sub-folder named like a log is no day.
            for (const QString& name : FileSystem::findEntries(folder, FilePattern))
                if (QFileInfo(folder + name).isFile())
                    entries.push_back({name, folder + name});
        } else {
            entries.push_back({QFileInfo(path).fileName(), path});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return listsBefore(a.name, b.name); });
    QStringList files;
    for (const Entry& entry : entries)
        files.append(entry.path);
    return files;
}
