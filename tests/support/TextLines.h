#pragma once

// Lines for tests, benches and fuzz targets, made the way a load makes them
// and read back as strings.

#include "events/LineList.h"
#include "sources/EventLogFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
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

// The lines of a file holding these bytes, as a load reads them.
inline LineList fileLines(QByteArrayView bytes) {
    BigBuffer buffer(std::size_t(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.data(), std::size_t(bytes.size()));
    return decodeEventLog(std::move(buffer), std::size_t(bytes.size()));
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
