// An HTTP answer (Content-Type and body) to text, lines and values. The lines
// must be a plain split of the body decoded by the charset the client picks,
// and a value looked up must stand in the first line that carries its name.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "sources/ResponseText.h"
#include "sources/ResponseValues.h"
#include "tests/support/TextLines.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

// A charset the system does not know reads byte for byte, as none does.
QString plainDecode(const QByteArray& charset, const QByteArray& body) {
    QStringDecoder decoder(charset.constData());
    if (charset.isEmpty() || !decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

bool sameNameIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t typeLength = std::min<std::size_t>(data[0] % 64, size - 1);
    const QByteArray contentType(reinterpret_cast<const char*>(data + 1), qsizetype(typeLength));
    const QByteArray body(reinterpret_cast<const char*>(data + 1 + typeLength),
                          qsizetype(size - 1 - typeLength));

    const LineList lines = responseLines(contentType, body);
    const QStringList expected = plainSplit(plainDecode(responseCharset(contentType, body), body));
    FUZZ_CHECK(stringsOf(lines) == expected);

    for (const QString& name : {QStringLiteral("Result"), QStringLiteral("Files"),
                                QStringLiteral("Date1"), QStringLiteral("Error")}) {
        const QString value = responseValue(lines, name);
        QString reference;
        for (const QString& line : expected) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0 && sameNameIgnoringAsciiCase(QStringView(line).left(eq), name)) {
                reference = line.mid(eq + 1);
                break;
            }
        }
        FUZZ_CHECK(value == reference);
    }
    return 0;
}
