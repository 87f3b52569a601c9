#include "sources/LocalEventFiles.h"

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/ShellFolders.h"
#include "sources/EventLogFile.h"
#include "sources/LoadLimits.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Reads files on every core and hands each one's lines back in file order.
// After the first file that fails, and once the load is cancelled, no later
// file is started; a file not started has neither lines nor an error.
class ParallelFileReader {
public:
    struct Result {
        std::optional<LineList> lines;
        std::optional<PlatformError> error;
        bool outOfMemory = false;
        qint64 bytes = 0;
    };

    ParallelFileReader(const QStringList& paths, LoadProgress& progress)
        : paths_(paths)
        , progress_(progress)
        , results_(paths.size()) {}

    std::vector<Result> run() {
        const int threads = std::max(1, std::min(QThread::idealThreadCount(), int(paths_.size())));
        std::vector<std::jthread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back([this] { work(); });
        work();
        workers.clear(); // joins
        return std::move(results_);
    }

private:
    void work() {
        for (;;) {
            const int i = next_.fetch_add(1);
            if (i >= int(paths_.size()) || i > firstFailure_.load() || progress_.cancelled())
                return;
            Result& result = results_[std::size_t(i)];
            progress_.reading(QFileInfo(paths_[i]).fileName(), i, int(paths_.size()));
            try {
                TStringList2 list;
                list.LoadFromFile(paths_[i]);
                result.bytes = QFileInfo(paths_[i]).size();
                progress_.addBytes(result.bytes);
                result.lines = std::move(list);
            } catch (const PlatformError& e) {
                result.error = e;
            } catch (const std::bad_alloc&) {
                result.outOfMemory = true;
            }
            if (result.error || result.outOfMemory) {
                int seen = firstFailure_.load();
                while (i < seen && !firstFailure_.compare_exchange_weak(seen, i)) {
                }
            }
        }
    }

    const QStringList& paths_;
    LoadProgress& progress_;
    std::vector<Result> results_;
    std::atomic<int> next_{0};
    std::atomic<int> firstFailure_{std::numeric_limits<int>::max()};
};

} // namespace

QString LocalEventFiles::InitialLogFolder() const {
    const QChar d = FileSystem::pathDelimiter();
    QString folder = LastFolder;
    if (folder.isEmpty())
        folder = GetSpecialFolderPath(CSIDL_APPDATA) + d + QStringLiteral("Orvane") + d +
                 QStringLiteral("Logs");
    if (!FileSystem::directoryExists(folder))
        folder = FileSystem::programFolder();
    return folder;
}

void LocalEventFiles::ListLogFolder(const QString& Folder) {
    LastFolder = Folder;
    ui_.setFolderCaption(Folder);
    const QString folder = FileSystem::includeTrailingPathDelimiter(Folder);
    ui_.clearLocalFiles();
    for (const QString& name : FileSystem::findEntries(folder, FilePattern))
        ui_.addLocalFile(name);
}

bool LocalEventFiles::LoadLocalFiles(LoadProgress& progress) {
    loaded_.LoadedLines.clear();
    if (ui_.localSelectedCount() == 0) {
        ui_.showError(QStringLiteral("No files selected"));
        return false;
    }
    const QString folder = FileSystem::includeTrailingPathDelimiter(ui_.folderCaption());
    QStringList paths;
    for (int i = 0; i < ui_.localFileCount(); ++i)
        if (ui_.isLocalFileSelected(i))
            paths.append(folder + ui_.localFile(i));
    loadFiles(paths, loaded_, progress);
    return true;
}

void LocalEventFiles::loadFiles(const QStringList& paths, LoadedEvents& loaded,
                                LoadProgress& progress) {
    loaded.LoadedFileCount = 0;
    qint64 bytes = 0;
    try {
        for (ParallelFileReader::Result& file : ParallelFileReader(paths, progress).run()) {
            if (file.outOfMemory)
                throw std::bad_alloc();
            if (file.error)
                throw *file.error;
            if (!file.lines)
                throw LoadCancelled();
            loaded.LoadedLines.append(*file.lines);
            ++loaded.LoadedFileCount;
            bytes += file.bytes;
        }
    } catch (const std::bad_alloc&) {
        throw PlatformError(tooLargeForMemoryText(loaded.LoadedFileCount, int(paths.size()), bytes));
    }
}

bool LocalEventFiles::listsBefore(const QString& name, const QString& other) {
    return QString::compare(name, other, Qt::CaseInsensitive) < 0;
}

QStringList LocalEventFiles::eventLogFilesOf(const QStringList& paths) {
    struct Entry {
        QString name;
        QString path;
    };
    std::vector<Entry> entries;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            const QString folder = FileSystem::includeTrailingPathDelimiter(path);
            for (const QString& name : FileSystem::findEntries(folder, FilePattern))
                entries.push_back({name, folder + name});
        } else {
            entries.push_back({QFileInfo(path).fileName(), path});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return listsBefore(a.name, b.name);
    });
    QStringList files;
    for (const Entry& entry : entries)
        files.append(entry.path);
    return files;
}
