// The connection fields to the service URL, and form fields to the request
// body: the body is ASCII, splits into exactly the fields given and decodes
// back to them.
#include "FuzzCheck.h"
#include "sources/FormBody.h"
#include "sources/ServiceUrl.h"
#include "sources/Utf8.h"

#include <QStringList>

namespace {

QString formDecode(QByteArray part) {
    part.replace('+', ' ');
    return decodeUtf8Lenient(QByteArray::fromPercentEncoding(part));
}

// What a field becomes once its text went through UTF-8: a lone surrogate
// cannot, and turns into U+FFFD.
QString throughUtf8(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
        } else {
            result += c.isSurrogate() ? QChar(0xFFFD) : c;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    // U+0001 separates the parts of the input.
    const QStringList parts = text.split(QChar(1));

    const QString ip = parts.value(0), port = parts.value(1), path = parts.value(2);
    const QString url = serviceUrl(ip, port, path);
    const QString head = ip.contains(QStringLiteral("http")) ? ip : QStringLiteral("http://") + ip;
    const QString portPart = port == QStringLiteral("80") ? QString() : QStringLiteral(":") + port;
    FUZZ_CHECK(url == head + portPart + QStringLiteral("/") + path);

    QStringList fields;
    for (const QString& part : parts.mid(3))
        fields << (part.contains(u'=') ? part : QStringLiteral("Name=") + part);
    if (fields.isEmpty())
        return 0;
    const QByteArray body = encodeFormBody(fields);
    for (char c : body)
        FUZZ_CHECK(uchar(c) > 0x20 && uchar(c) < 0x7F);
    const QList<QByteArray> encoded = body.split('&');
    FUZZ_CHECK(encoded.size() == fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const qsizetype eq = fields[i].indexOf(u'=');
        const QList<QByteArray> nameValue = encoded[i].split('=');
        FUZZ_CHECK(nameValue.size() == 2);
        FUZZ_CHECK(formDecode(nameValue[0]) == throughUtf8(fields[i].left(eq)));
        FUZZ_CHECK(formDecode(nameValue[1]) == throughUtf8(fields[i].mid(eq + 1)));
    }
    return 0;
}
