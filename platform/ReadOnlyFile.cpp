// Offsets past 2 GiB in the 32-bit build too.
#ifndef _WIN32
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/ReadOnlyFile.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

ReadOnlyFile::ReadOnlyFile(const QString& path) {
    const std::wstring name = path.toStdWString();
    // Sharing all three kinds of access lets other programs go on writing, renaming or deleting
    // the file while it is open here.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail();
        return;
    }
    handle_ = h;
    open_ = true;
    // Pipes and consoles open as well, but do not count as regular files.
    regular_ = GetFileType(h) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info;
    // The volume number and the 64-bit file index together tell files apart; index halves 1 and 2
    // combine to 0x100000002. If the query fails, identity_ keeps its initial value.
    if (GetFileInformationByHandle(h, &info))
        identity_ = {info.dwVolumeSerialNumber,
                     (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

ReadOnlyFile::~ReadOnlyFile() {
    if (open_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

qint64 ReadOnlyFile::size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) {
        fail();
        return -1;
    }
    return size.QuadPart;
}

// Repeats short reads until n bytes have come or the file ends. A result below n therefore means
// the end was reached, and -1 means a failure, even when some bytes had already arrived.
qint64 readFileAt(void* handle, qint64 offset, void* bytes, qint64 n) {
    qint64 got = 0;
    while (got < n) {
        OVERLAPPED at{};
        // The 64-bit offset travels in two halves: 5 GiB is 0x140000000, so the high half is 1 and
        // the low half 0x40000000.
        at.Offset = DWORD(std::uint64_t(offset + got) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(std::uint64_t(offset + got) >> 32);
        DWORD read = 0;
        // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB.
        const DWORD ask = DWORD(std::min<qint64>(n - got, 1 << 30));
        // With an explicit offset, reading at the end of the file is reported as an error; here it
        // is an ordinary end.
        if (!ReadFile(static_cast<HANDLE>(handle), static_cast<char*>(bytes) + got, ask, &read,
                      &at))
            return GetLastError() == ERROR_HANDLE_EOF ? got : -1;
        if (read == 0)
            break;
        got += read;
    }
    return got;
}

qint64 ReadOnlyFile::readAt(qint64 offset, void* bytes, qint64 n) const {
    const qint64 got = readFileAt(handle_, offset, bytes, n);
    if (got < 0)
        fail();
    return got;
}

QString systemErrorText() {
    // The system allocates the text, hence LocalFree() below. If no message is found the pointer
    // stays null, which LocalFree() accepts.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString message =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("Unknown error");
    LocalFree(text);
    return message;
}

#else

ReadOnlyFile::ReadOnlyFile(const QString& path) {
    // Opening a pipe blocks until a writer comes: look before opening.
    struct stat named;
    const QByteArray name = path.toLocal8Bit();
    // Directories are let through so that they get a proper error below; pipes, devices and
    // sockets return without an error text.
    if (stat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        return;
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        fail();
        return;
    }
    struct stat opened;
    if (fstat(fd_, &opened) == 0) {
        if (S_ISDIR(opened.st_mode)) {
            // Opening a directory for reading succeeds, so the error is set by hand for fail() to
            // pick up. The descriptor stays in fd_ for the destructor to close.
            errno = EISDIR;
            fail();
            return;
        }
        regular_ = S_ISREG(opened.st_mode);
        identity_ = {std::uint64_t(opened.st_dev), std::uint64_t(opened.st_ino)};
    }
    open_ = true;
}

ReadOnlyFile::~ReadOnlyFile() {
    // Tests fd_ and not open_, because a directory leaves a descriptor behind with open_ never
    // set.
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 ReadOnlyFile::size() const {
    struct stat s;
    if (fstat(fd_, &s) != 0) {
        fail();
        return -1;
    }
    return qint64(s.st_size);
}

// Same contract as the Windows version: short only at the end of the file, -1 on failure. pread()
// leaves the descriptor's own position alone.
qint64 readFileAt(int fd, qint64 offset, void* bytes, qint64 n) {
    qint64 got = 0;
    while (got < n) {
        const ssize_t read =
            pread(fd, static_cast<char*>(bytes) + got,
                  std::size_t(std::min<qint64>(n - got, 1 << 30)), off_t(offset + got));
        // A signal interrupted the call before any byte came; the same read is tried again.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        got += read;
    }
    return got;
}

qint64 ReadOnlyFile::readAt(qint64 offset, void* bytes, qint64 n) const {
    const qint64 got = readFileAt(fd_, offset, bytes, n);
    if (got < 0)
        fail();
    return got;
}

QString systemErrorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

#endif

// Must run straight after the failed call, since another system call may overwrite the error code
// that systemErrorText() reads.
void ReadOnlyFile::fail() const {
    error_ = systemErrorText();
}
