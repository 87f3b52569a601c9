/*
 * Builds the form body in one pass: the text of each name and value goes from UTF-16 to code
 * points, from there to UTF-8 bytes, and each byte is written as itself, as a plus sign or as a
 * percent escape. Everything is appended to one array, and the separators bypass the escaping.
 */
#include "sources/FormBody.h"

namespace {

void appendByte(QByteArray& out, unsigned char b) {
    static constexpr char hex[] = "0123456789ABCDEF";
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
        b == '-' || b == '.' || b == '_') {
        out += char(b);
    } else if (b == ' ') {
        out += '+';
    } else {
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
}

void appendEncoded(QByteArray& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A pair is joined and ++i steps over its second half: D83D DE00 becomes U+1F600, written
        // below as F0 9F 98 80.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // as the UTF-8 encoder writes a lone surrogate
        if (c < 0x80) {
            appendByte(out, static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            // U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, the bytes C3 A9, which go out as %C3%A9.
            appendByte(out, static_cast<unsigned char>(0xC0 | (c >> 6)));
            appendByte(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            appendByte(out, static_cast<unsigned char>(0xE0 | (c >> 12)));
            appendByte(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            appendByte(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else {
            appendByte(out, static_cast<unsigned char>(0xF0 | (c >> 18)));
            appendByte(out, static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
            appendByte(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            appendByte(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
        }
    }
}

} // namespace

QByteArray encodeFormBody(const QStringList& fields) {
    QByteArray body;
    for (const QString& field : fields) {
        // Even an empty field writes its "=", so body is empty only before the first field.
        if (!body.isEmpty())
            body += '&';
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        // "a=b=c" becomes "a=b%3Dc"; a field without "=" is all name and gets an empty value.
        appendEncoded(body, eq < 0 ? QStringView(field) : QStringView(field).left(eq));
        body += '=';
        if (eq >= 0)
            appendEncoded(body, QStringView(field).mid(eq + 1));
    }
    return body;
}
