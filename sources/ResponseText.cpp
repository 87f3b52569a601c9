#include "sources/ResponseText.h"

#include <QStringDecoder>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

QByteArrayView unquoted(QByteArrayView value) {
    value = trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

QByteArray lower(QByteArrayView text) {
    return text.toByteArray().toLower();
}

// The value after "name=" in text, up to a quote, space, ";", "/" or ">".
QByteArray valueAfter(QByteArrayView text, QByteArrayView name) {
    const QByteArray folded = lower(text);
    qsizetype at = folded.indexOf(name);
    if (at < 0)
        return {};
    at += name.size();
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '=')
        return {};
    ++at;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    char quote = 0;
    if (at < text.size() && (text[at] == '"' || text[at] == '\''))
        quote = text[at++];
    qsizetype end = at;
    while (end < text.size()) {
        const char c = text[end];
        if (quote ? c == quote
                  : (isSpace(c) || c == ';' || c == '"' || c == '\'' || c == '/' || c == '>'))
            break;
        ++end;
    }
    return text.sliced(at, end - at).toByteArray();
}

// The charset named by a meta element near the start of an HTML document.
QByteArray htmlCharset(QByteArrayView body) {
    const QByteArrayView head = body.first(std::min<qsizetype>(body.size(), 1024));
    const QByteArray folded = lower(head);
    for (qsizetype at = folded.indexOf("<meta"); at >= 0; at = folded.indexOf("<meta", at + 5)) {
        const qsizetype end = folded.indexOf('>', at);
        const QByteArrayView tag = head.sliced(at, (end < 0 ? head.size() : end) - at);
        // Covers both <meta charset=...> and the charset parameter inside
        // <meta http-equiv="Content-Type" content="text/html; charset=...">.
        const QByteArray charset = valueAfter(tag, "charset");
        if (!charset.isEmpty())
            return charset;
    }
    return {};
}

// The encoding named by the XML declaration that opens the document.
QByteArray xmlCharset(QByteArrayView body) {
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    if (end < 0)
        return {};
    return valueAfter(body.first(end), "encoding");
}

LineList byteForByte(const QByteArray& body) {
    return LineList::fromText(QString::fromLatin1(body));
}

} // namespace

QByteArray responseCharset(QByteArrayView contentType, QByteArrayView body) {
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type =
        lower(trimmed(semicolon < 0 ? contentType : contentType.first(semicolon)));
    if (semicolon >= 0) {
        const QList<QByteArray> params = contentType.sliced(semicolon + 1).toByteArray().split(';');
        for (const QByteArray& param : params) {
            const qsizetype eq = param.indexOf('=');
            if (eq >= 0 && lower(trimmed(QByteArrayView(param).first(eq))) == "charset") {
                const QByteArrayView charset = unquoted(QByteArrayView(param).sliced(eq + 1));
                if (!charset.isEmpty())
                    return charset.toByteArray();
            }
        }
    }
    const bool html = type == "text/html" || type == "application/xhtml+xml";
    const bool xml = type == "text/xml" || type == "application/xml" || type.endsWith("+xml");
    QByteArray named;
    if (html)
        named = htmlCharset(body);
    if (named.isEmpty() && xml)
        named = xmlCharset(body);
    if (!named.isEmpty())
        return named;
    if (type.startsWith("text/"))
        return xml ? QByteArray("us-ascii") : QByteArray("ISO-8859-1");
    return {};
}

LineList responseLines(QByteArrayView contentType, const QByteArray& body) {
    const QByteArray charset = responseCharset(contentType, body);
    if (charset.isEmpty())
        return byteForByte(body);
    if (QStringConverter::encodingForName(charset.constData()) == QStringConverter::Latin1)
        return byteForByte(body);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return byteForByte(body);
    const QString text = decoder.decode(body);
    return LineList::fromText(text);
}
