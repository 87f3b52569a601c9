#pragma once

// Lines for tests, benches and fuzz targets, made the way a load makes them
// and read back as strings.

#include "events/LineList.h"
#include "sources/EventLogFile.h"
#include "sources/EventLogFileText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>

// The code units of text as UTF-16 bytes, without a byte order mark.
inline QByteArray utf16Bytes(const QString& text, bool bigEndian = false) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// The lines of these bytes decoded in memory whole, as a server's answer is.
inline LineList memoryLines(QByteArrayView bytes) {
    BigBuffer buffer(std::size_t(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.data(), std::size_t(bytes.size()));
    return decodeEventLog(std::move(buffer), std::size_t(bytes.size()));
}

// The lines of a file holding these bytes, as a load reads them: their text
// stays in the file, which is read in blocks of a few bytes, so that blocks
// end at every kind of place in a line, and read again a group at a time.
namespace testfiles {
inline QString path(int i) {
    static QTemporaryDir folder;
    return folder.path() + QStringLiteral("/EventLog%1.txt").arg(i);
}
inline std::atomic<int> made{0};
} // namespace testfiles

// Removes the files fileLines() made while it lived, once their lines are
// gone: a fuzz target makes millions.
class TestFilesScope {
public:
    TestFilesScope() = default;
    TestFilesScope(const TestFilesScope&) = delete;
    TestFilesScope& operator=(const TestFilesScope&) = delete;
    ~TestFilesScope() {
        for (int i = first_; i < testfiles::made; ++i)
            QFile::remove(testfiles::path(i));
    }

private:
    int first_ = testfiles::made;
};

inline LineList fileLines(QByteArrayView bytes, std::size_t blockBytes = 7) {
    const QString path = testfiles::path(testfiles::made++);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    return indexEventLogFile(path, blockBytes).lines;
}

// The lines of text, read from a UTF-16 file of it: each line in 8 bits where
// the ANSI code page holds it, else in UTF-16.
inline LineList linesOf(QStringView text) {
    return fileLines(QByteArray("\xFF\xFE") + utf16Bytes(text.toString()));
}

inline QStringList stringsOf(const LineList& lines) {
    QStringList strings;
    strings.reserve(lines.count());
    for (int i = 0; i < lines.count(); ++i)
        strings.append(lines.line(i).toString());
    return strings;
}
