#include "sources/EventLogFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "sources/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace {

bool isAscii(const std::uint8_t* p, std::size_t n) {
    std::uint64_t orAll = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        orAll |= word;
    }
    for (; i < n; ++i)
        orAll |= p[i];
    return (orAll & 0x8080808080808080ull) == 0;
}

std::shared_ptr<TextChunk> decodeUtf8(BigBuffer bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (isAscii(p + 3, size - 3))
        return LineCutter::cutBytes(std::move(bytes), 3, size);
    BigBuffer units((size - 3) * sizeof(char16_t));
    const std::size_t count =
        decodeUtf8Lenient(p + 3, size - 3, reinterpret_cast<char16_t*>(units.data()));
    bytes = BigBuffer();
    return LineCutter::cutUtf16(std::move(units), 0, count);
}

std::shared_ptr<TextChunk> decodeUtf16(BigBuffer bytes, std::size_t size, bool bigEndian) {
    auto* units = reinterpret_cast<char16_t*>(bytes.data());
    const std::size_t end = size / 2;
    if (bigEndian)
        for (std::size_t i = 1; i < end; ++i)
            units[i] = char16_t((units[i] >> 8) | (units[i] << 8));
    return LineCutter::cutUtf16(std::move(bytes), 1, end);
}

std::shared_ptr<TextChunk> decodeAnsi(BigBuffer bytes, std::size_t size) {
    const ByteTable* table = AnsiCodePage::singleByteTable();
    if (!table) {
        const QString text = AnsiCodePage::decode(
            QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(size)));
        bytes = BigBuffer();
        return LineCutter::cut(text);
    }
    return LineCutter::cutBytes(std::move(bytes), 0, size, table);
}

QString openErrorText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(FileSystem::fullPath(fileName), reason);
}

} // namespace

std::shared_ptr<TextChunk> decodeEventLog(BigBuffer bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return decodeUtf8(std::move(bytes), size);
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return decodeUtf16(std::move(bytes), size, false);
    if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return decodeUtf16(std::move(bytes), size, true);
    return decodeAnsi(std::move(bytes), size);
}

void TStringList2::LoadFromFile(const QString& FileName) {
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
    clear();
    appendChunk(decodeEventLog(std::move(bytes), std::size_t(got)));
}
