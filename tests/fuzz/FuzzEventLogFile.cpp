// Bytes of an event log file to lines: the fast in-place reader must give
// exactly the lines of a plain decode-then-split of the same bytes.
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
    BigBuffer bytes(size);
    if (size)
        std::memcpy(bytes.data(), data, size);
    const LineList lines = decodeEventLog(std::move(bytes), size);

    for (int i = 0; i < lines.count(); ++i) {
        const QString line = lines.line(i).toString();
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
    }
    FUZZ_CHECK(stringsOf(lines) == plainSplit(plainDecode(data, size)));
    return 0;
}
