#pragma once

#include <QString>
#include <cstdint>

// A file opened to be read at any offset, from any thread, while other
// processes go on writing, truncating, renaming and deleting it: on Windows
// it is shared for reading, writing and deleting, so the server that owns
// the file keeps every right over it. Nothing is mapped, so a file cut short
// under a reader gives a short read, never a fault.
// Reads up to n bytes of an open file from offset, however the system splits
// the read; fewer past the end, -1 on an error (see systemErrorText()).
#ifdef _WIN32
qint64 readFileAt(void* handle, qint64 offset, void* bytes, qint64 n);
#else
qint64 readFileAt(int fd, qint64 offset, void* bytes, qint64 n);
#endif
// The system's text for the last error of this thread.
QString systemErrorText();

class ReadOnlyFile {
public:
    // What a file is apart from its name, so that another file put in its
    // place (same name, maybe same size) is told apart.
    struct Identity {
        std::uint64_t volume = 0;
        std::uint64_t file = 0;
        bool operator==(const Identity&) const = default;
    };

    // Opens path; isOpen() tells whether that worked, errorString() why not.
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return open_; }
    // Whether the path named a regular file (not a pipe, socket or device).
    bool isRegular() const { return regular_; }
    Identity identity() const { return identity_; }
    // The size now; -1 when it cannot be told.
    qint64 size() const;
    // Reads up to n bytes from offset; fewer when the file ends sooner, -1 on
    // an error.
    qint64 readAt(qint64 offset, void* bytes, qint64 n) const;
    QString errorString() const { return error_; }

private:
    void fail() const;

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool open_ = false;
    bool regular_ = false;
    Identity identity_;
    mutable QString error_;
};
