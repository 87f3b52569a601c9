#pragma once

#include "events/LineList.h"
#include "platform/AnsiCodePage.h"
#include "sources/EventLogFile.h"
#include "sources/Utf8.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <cstring>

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

// The lines of a file holding mark then bytes, read as a load reads it.
inline LineList readAsFile(QByteArrayView mark, QByteArrayView bytes) {
    const QByteArray file = mark.toByteArray() + bytes.toByteArray();
    BigBuffer buffer(std::size_t(file.size()));
    if (!file.isEmpty())
        std::memcpy(buffer.data(), file.constData(), std::size_t(file.size()));
    return decodeEventLog(std::move(buffer), std::size_t(file.size()));
}

// The same bytes held every way the table may hold lines: read as an ANSI
// file (bytes, maybe through the code page); as a UTF-8 file and as UTF-16
// files of the same characters (each line in bytes where it fits, else in
// UTF-16); and as decoded text (bytes when all of it fits Latin-1, else UTF-16).
inline LineList fuzzLines(QByteArrayView bytes) {
    const QString text = decodeUtf8Lenient(bytes);
    QByteArray utf16le, utf16be;
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        utf16le.append(low).append(high);
        utf16be.append(high).append(low);
    }
    LineList lines = readAsFile({}, bytes);
    lines.append(readAsFile("\xEF\xBB\xBF", bytes));
    lines.append(readAsFile("\xFF\xFE", utf16le));
    lines.append(readAsFile("\xFE\xFF", utf16be));
    lines.append(LineList::fromText(text));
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
