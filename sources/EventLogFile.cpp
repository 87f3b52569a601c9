#include "sources/EventLogFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "sources/LineCutter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace {

// Lines whose characters all have a byte in the ANSI code page are held in it,
// as an ANSI file's are, whatever encoding they came in.
const ByteTable* narrowTable() {
    return AnsiCodePage::singleByteTable();
}

LineList decodeUtf16(BigBuffer bytes, std::size_t size, bool bigEndian) {
    return cutUtf16Lines(std::move(bytes), 1, size / 2, narrowTable(), bigEndian);
}

LineList decodeAnsi(BigBuffer bytes, std::size_t size) {
    const ByteTable* table = AnsiCodePage::singleByteTable();
    if (!table) {
        QString text = AnsiCodePage::decode(
            QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(size)));
        bytes = BigBuffer();
        return cutTextLines(std::move(text), narrowTable());
    }
    return cutCodePageLines(std::move(bytes), 0, size, table);
}

QString openErrorText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(FileSystem::fullPath(fileName), reason);
}

} // namespace

LineList decodeEventLog(BigBuffer bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return cutUtf8Lines(std::move(bytes), 3, size, narrowTable());
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return decodeUtf16(std::move(bytes), size, false);
    if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return decodeUtf16(std::move(bytes), size, true);
    return decodeAnsi(std::move(bytes), size);
}

void TStringList2::LoadFromFile(const QString& FileName) {
    // A pipe or a device would block the read for as long as nobody writes
    // to it, and has no end to read to.
    const QFileInfo info(FileName);
    if (info.exists() && !info.isFile() && !info.isDir())
        throw PlatformError(openErrorText(
            FileName, QStringLiteral("It is not a regular file (a pipe, socket or device), "
                                     "which cannot be loaded.")));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw PlatformError(openErrorText(FileName, file.errorString()));
    const qint64 size = file.size();
    if (size > MaxEventLogFileSize)
        throw PlatformError(openErrorText(
            FileName, QStringLiteral("The file is 2 GiB or larger; event log files that large "
                                     "cannot be loaded.")));
    BigBuffer bytes{std::size_t(size)};
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + got, size - got);
        if (n < 0)
            throw PlatformError(QStringLiteral("Cannot read file \"%1\". %2")
                                    .arg(FileSystem::fullPath(FileName), file.errorString()));
        if (n == 0)
            break; // the file shrank since it was opened
        got += n;
    }
    LineList::operator=(decodeEventLog(std::move(bytes), std::size_t(got)));
}
