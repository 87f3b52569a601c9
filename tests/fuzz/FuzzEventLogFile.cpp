// Bytes of an event log file to lines: the fast in-place reader, and the
// index of a file read in blocks, must give exactly the lines of a plain
// decode-then-split of the same bytes.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/AnsiCodePage.h"
#include "sources/EventLogFile.h"
#include "sources/Utf8.h"
#include "tests/support/TextLines.h"

#include <QStringList>
#include <cstring>

namespace {

QString plainDecode(const std::uint8_t* p, std::size_t n) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return decodeUtf8Lenient(QByteArrayView(p + 3, qsizetype(n - 3)));
    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        const bool bigEndian = p[0] == 0xFE;
        QString text;
        for (std::size_t i = 2; i + 1 < n; i += 2)
            text += QChar(bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]));
        return text;
    }
    return AnsiCodePage::decode(QByteArrayView(p, qsizetype(n)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TestFilesScope files;
    BigBuffer bytes(size);
    if (size)
        std::memcpy(bytes.data(), data, size);
    const LineList lines = decodeEventLog(std::move(bytes), size);

    for (int i = 0; i < lines.count(); ++i) {
        const QString line = lines.line(i).toString();
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
    }
    const QStringList expected = plainSplit(plainDecode(data, size));
    FUZZ_CHECK(stringsOf(lines) == expected);
    // A file indexed in blocks and read again gives the same lines, wherever
    // its blocks end.
    const std::size_t block = 1 + (size ? data[size - 1] % 17 : 0);
    FUZZ_CHECK(stringsOf(fileLines(QByteArrayView(data, qsizetype(size)), block)) == expected);
    return 0;
}
