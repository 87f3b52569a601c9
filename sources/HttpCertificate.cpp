/*
 * Takes a certificate's details from a list of text fields and computes a fingerprint and a public
 * key pin from the certificate itself. readCertInfo() decodes the PEM text in the Cert field to
 * DER, and the DER is walked just far enough to reach the public key. A certificate whose key
 * cannot be found is refused before any member is set.
 */
#include "sources/HttpCertificate.h"

#include <QCryptographicHash>
#include <QStringList>
#include <optional>

namespace {

// One DER element: where it starts, where its content starts and where it ends.
struct Element {
    qsizetype start, content, end;
    unsigned char tag;
};

// Reads the header alone and leaves the content unparsed. The end is checked against der, not
// against an enclosing element, so a caller that needs the latter compares the ends itself.
std::optional<Element> readElement(QByteArrayView der, qsizetype at) {
    if (at + 2 > der.size())
        return std::nullopt;
    const auto tag = static_cast<unsigned char>(der[at]);
    if ((tag & 0x1F) == 0x1F)
        return std::nullopt; // multi-byte tags do not occur in the fields read here
    auto first = static_cast<unsigned char>(der[at + 1]);
    qsizetype pos = at + 2;
    qsizetype length = first;
    // Below 0x80 the byte is the length itself; otherwise its low seven bits count the length
    // bytes that follow. 82 01 0A has two of them and means 0x010A, 266 bytes. A count of zero is
    // the indefinite form, which DER forbids.
    if (first & 0x80) {
        const int bytes = first & 0x7F;
        if (bytes == 0 || bytes > 4 || pos + bytes > der.size())
            return std::nullopt;
        length = 0;
        for (int i = 0; i < bytes; ++i)
            length = (length << 8) | static_cast<unsigned char>(der[pos++]);
    }
    if (length > der.size() - pos)
        return std::nullopt;
    return Element{at, pos, pos + length, tag};
}

// The colon must come right after the key, so "Subject" does not match a longer field name that
// starts with it. The first match wins.
QString valueOf(const QStringList& fields, QLatin1String key) {
    for (const QString& field : fields)
        if (field.startsWith(key) && field.size() > key.size() &&
            field[key.size()] == QLatin1Char(':'))
            return field.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace

QByteArray HttpCertificate::derFromPem(QByteArrayView pem) {
    const QByteArrayView begin = "-----BEGIN CERTIFICATE-----";
    const QByteArrayView end = "-----END CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = pem.indexOf(end);
    // A missing end marker gives -1, which is below from and so fails here too.
    if (from < 0 || to < from)
        return {};
    const QByteArrayView base64 = pem.sliced(from + begin.size(), to - from - begin.size());
    QByteArray compact;
    // The strict decoding below fails on any character outside the alphabet, so the PEM line
    // breaks have to go first.
    for (char c : base64)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact += c;
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

QString HttpCertificate::fingerprintOf(const QByteArray& der) {
    const QByteArray hash = QCryptographicHash::hash(der, QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex(':').toUpper());
}

QString HttpCertificate::publicKeyPinOf(const QByteArray& der) {
    // Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL,
    // serialNumber, signature, issuer, validity, subject, subjectPublicKeyInfo, ... } ... }
    const auto certificate = readElement(der, 0);
    if (!certificate || certificate->tag != 0x30)
        return {};
    const auto tbs = readElement(der, certificate->content);
    if (!tbs || tbs->tag != 0x30)
        return {};
    auto field = readElement(der, tbs->content);
    // The version is absent when it has its default value. Stepping over it only when its tag is
    // there lets the five steps below end at the key either way.
    if (field && field->tag == 0xA0)
        field = readElement(der, field->end);
    for (int skip = 0; skip < 5 && field; ++skip) // serial, signature, issuer, validity, subject
        field = readElement(der, field->end);
    // The steps are bounded by der alone, so with too few fields they could run on into what
    // follows tbsCertificate; comparing the ends rules that out.
    if (!field || field->tag != 0x30 || field->end > tbs->end)
        return {};
    // The slice begins at start, not content: the pin covers the whole element, its tag and length
    // included.
    const QByteArray spki = der.sliced(field->start, field->end - field->start);
    return QStringLiteral("sha256//") +
           QString::fromLatin1(
               QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64());
}

bool HttpCertificate::readCertInfo(const QStringList& fields) {
    const QByteArray der = derFromPem(valueOf(fields, QLatin1String("Cert")).toLatin1());
    // A missing or undecodable Cert field leaves der empty, which yields an empty pin as well.
    const QString pin = publicKeyPinOf(der);
    if (pin.isEmpty())
        return false;
    subject = valueOf(fields, QLatin1String("Subject"));
    issuer = valueOf(fields, QLatin1String("Issuer"));
    validFrom = valueOf(fields, QLatin1String("Start date"));
    validUntil = valueOf(fields, QLatin1String("Expire date"));
    sha256Fingerprint = fingerprintOf(der);
    publicKeyPin = pin;
    return true;
}
