// Offsets past 2 GiB in the 32-bit build too.
#ifndef _WIN32
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1 // O_TMPFILE
#endif
// Has to stand before the first include, because the system headers read it when they are first
// pulled in; off_t is then 64 bits wide, as the casts in append need.
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/ScratchFile.h"

#include "platform/PlatformError.h"
#include "platform/ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>

#ifdef _WIN32
#include <QUuid>
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString ScratchFile::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("tallyglass"));
}

// Reads the thread's last system error while building the exception, so call it right after the
// call that failed; any system call in between could replace the reason shown.
void ScratchFile::fail(const QString& what) const {
    throw PlatformError(QStringLiteral("Cannot keep the text fetched in \"%1\". %2")
                            .arg(QDir::toNativeSeparators(folder_), what),
                        systemErrorText());
}

QString ScratchFile::errorString() const {
    return systemErrorText();
}

#ifdef _WIN32

ScratchFile::ScratchFile(const QString& folder)
    : folder_(folder) {
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("The folder cannot be made."));
    const QString name =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".tmp");
    const std::wstring path = QDir::toNativeSeparators(name).toStdWString();
    // Shared with nobody; deleted when the last handle closes, which the
    // system does when the process ends.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Throwing from the constructor means the destructor never runs, so its unconditional
    // CloseHandle only meets a handle that was really opened.
    if (h == INVALID_HANDLE_VALUE)
        fail(QStringLiteral("The file cannot be made."));
    handle_ = h;
}

ScratchFile::~ScratchFile() {
    CloseHandle(static_cast<HANDLE>(handle_));
}

qint64 ScratchFile::append(const void* bytes, qint64 n) {
    // Held from reading size_ until it is moved on, so two threads appending at once get ranges
    // that do not overlap.
    const std::lock_guard<std::mutex> hold(appending_);
    const qint64 at = size_;
    for (qint64 done = 0; done < n;) {
        // The offset travels as two 32-bit halves: 5 GiB is 0x140000000, which gives OffsetHigh 1
        // and Offset 0x40000000.
        OVERLAPPED where{};
        where.Offset = DWORD(std::uint64_t(at + done) & 0xFFFFFFFFu);
        where.OffsetHigh = DWORD(std::uint64_t(at + done) >> 32);
        DWORD written = 0;
        // A DWORD cannot hold every qint64 count, so a request is at most 1 GiB; 2.5 GiB takes at
        // least three rounds.
        const DWORD ask = DWORD(std::min<qint64>(n - done, 1 << 30));
        if (!WriteFile(static_cast<HANDLE>(handle_), static_cast<const char*>(bytes) + done, ask,
                       &written, &where) ||
            written == 0)
            fail(QStringLiteral("It cannot be written (is the disk full?)."));
        done += written;
    }
    // Moved only once all n bytes are in. After a throw it still holds the old end, so the next
    // append writes over the partial bytes.
    size_ = at + n;
    return at;
}

qint64 ScratchFile::readAt(qint64 offset, void* bytes, qint64 n) const {
    return readFileAt(handle_, offset, bytes, n);
}

#else

ScratchFile::ScratchFile(const QString& folder)
    : folder_(folder) {
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("The folder cannot be made."));
    const QByteArray name = QFile::encodeName(folder);
#ifdef O_TMPFILE
    // Never named: nothing is left behind, whatever ends the process.
    fd_ = ::open(name.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
#endif
    if (fd_ < 0) {
        // A file system without unnamed files: the name goes at once.
        QByteArray pattern = name + "/tallyglass-XXXXXX";
        // mkostemp replaces the X characters in place, so the pattern needs its own writable
        // buffer, and unlink then gets the finished name.
        fd_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0)
            ::unlink(pattern.constData());
    }
    if (fd_ < 0)
        fail(QStringLiteral("The file cannot be made."));
}

ScratchFile::~ScratchFile() {
    ::close(fd_);
}

qint64 ScratchFile::append(const void* bytes, qint64 n) {
    const std::lock_guard<std::mutex> hold(appending_);
    const qint64 at = size_;
    for (qint64 done = 0; done < n;) {
        // pwrite carries its own offset, so the descriptor's file position plays no part; a short
        // write just goes round again from done.
        const ssize_t written =
            pwrite(fd_, static_cast<const char*>(bytes) + done,
                   std::size_t(std::min<qint64>(n - done, 1 << 30)), off_t(at + done));
        // A signal came before anything was written, so the same range is asked for again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Kept because ftruncate may change errno, which fail() reports. A write of 0 bytes
            // sets no errno, so it is reported as a full disk.
            const int error = written == 0 ? ENOSPC : errno;
            // What was written of it is dropped, so the file holds only whole texts.
            [[maybe_unused]] const int dropped = ftruncate(fd_, off_t(at));
            errno = error;
            fail(QStringLiteral("It cannot be written (is the disk full?)."));
        }
        done += written;
    }
    size_ = at + n;
    return at;
}

qint64 ScratchFile::readAt(qint64 offset, void* bytes, qint64 n) const {
    return readFileAt(fd_, offset, bytes, n);
}

#endif
