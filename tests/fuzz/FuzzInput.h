#pragma once

#include "events/LineList.h"
#include "platform/AnsiCodePage.h"
#include "sources/EventLogFile.h"
#include "sources/LineCutter.h"
#include "sources/Utf8.h"
#include "tests/support/TextLines.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

// Cuts fuzz input into parts at each 0xFF byte.
inline QList<QByteArrayView> fuzzParts(const std::uint8_t* data, std::size_t size) {
    QList<QByteArrayView> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0xFF) {
            parts.append(QByteArrayView(data + start, qsizetype(i - start)));
            start = i + 1;
        }
    return parts;
}

// The same bytes held every way the table may hold lines: read as an ANSI
// file (bytes, maybe through the code page), left in the file and decoded in
// memory; as a UTF-8 file and as UTF-16 files of the same characters (each
// line in bytes where the code page holds it, else as a wide line); and as
// the same characters decoded where the code page has no byte table (each
// line in bytes where Latin-1 holds it). Call it within a TestFilesScope.
inline LineList fuzzLines(QByteArrayView bytes) {
    const QString text = decodeUtf8Lenient(bytes);
    LineList lines = fileLines(bytes);
    lines.append(memoryLines(bytes));
    lines.append(fileLines(QByteArray("\xEF\xBB\xBF") + bytes.toByteArray()));
    lines.append(fileLines(QByteArray("\xFF\xFE") + utf16Bytes(text)));
    lines.append(fileLines(QByteArray("\xFE\xFF") + utf16Bytes(text, true)));
    lines.append(cutTextLines(text, nullptr));
    return lines;
}

// The plain line split the fast paths must agree with: NULs dropped, then a
// line ends at CR, LF or CR LF, and a final break adds no empty line. Written
// out by hand: a regular expression finds nothing in text that holds a lone
// surrogate, which UTF-16 files and charsets such as UTF-7 can give.
inline QStringList plainSplit(QString text) {
    text.remove(QChar(0));
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        lines << line;
        line.clear();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
