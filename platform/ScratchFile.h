#pragma once

#include <QString>
#include <mutex>

// A file for text the program fetched, which only this process can open and
// which is gone when the process ends, however it ends: on Linux an unnamed
// file (or one removed as soon as it is made), on Windows one deleted on
// close and shared with nobody. It lives in the user's cache folder, so it
// costs disk, not memory; text is appended and then read at any offset from
// any thread.
class ScratchFile {
public:
    // Makes the file in folder (created when missing). Throws PlatformError
    // when it cannot be made.
    explicit ScratchFile(const QString& folder = defaultFolder());
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The user's cache folder for tallyglass.
    static QString defaultFolder();

    // Appends n bytes and says where they start. Throws PlatformError when
    // they cannot all be written (a full disk, a size limit).
    qint64 append(const void* bytes, qint64 n);
    // Reads up to n bytes from offset; fewer past the end, -1 on an error.
    qint64 readAt(qint64 offset, void* bytes, qint64 n) const;
    QString errorString() const;

private:
    [[noreturn]] void fail(const QString& what) const;

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    QString folder_;
    std::mutex appending_;
    qint64 size_ = 0;
};
