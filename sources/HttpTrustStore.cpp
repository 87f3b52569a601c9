/*
 * Finds, replaces and removes trusted certificates by parsing the whole stored text anew on each
 * call; a change writes the whole text back, and nothing is cached in between.
 */
#include "sources/HttpTrustStore.h"

#include <QStringList>

namespace {

struct Line {
    QString place;
    HttpTrustStore::Entry entry;
};

// Lines that do not parse are dropped; the store is rewritten without them.
QList<Line> parse(const QString& text) {
    QList<Line> lines;
    for (const QString& raw : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming also removes a CR before the line feed, which would otherwise end up in the
        // pin.
        const QStringList parts = raw.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[2].startsWith(QLatin1String("sha256//")))
            lines.append(Line{parts[0], {parts[1], parts[2]}});
    }
    return lines;
}

// Undoes parse() only while no field holds a space or line feed.
QString format(const QList<Line>& lines) {
    QString text;
    for (const Line& line : lines)
        text += line.place + QLatin1Char(' ') + line.entry.sha256Fingerprint + QLatin1Char(' ') +
                line.entry.publicKeyPin + QLatin1Char('\n');
    return text;
}

} // namespace

QString HttpTrustStore::placeOf(const QString& host, int port) {
    // Host names ignore case; the place is the key of an entry.
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

// Compares place exactly, case included, so it should come from placeOf(), which turns "Host" and
// 443 into "host:443".
std::optional<HttpTrustStore::Entry> HttpTrustStore::find(const QString& place) const {
    for (const Line& line : parse(storage_.readTrustedCertificates()))
        if (line.place == place)
            return line.entry;
    return std::nullopt;
}

void HttpTrustStore::trust(const QString& place, const HttpCertificate& certificate) {
    QList<Line> lines = parse(storage_.readTrustedCertificates());
    // An old entry left in front would win, as find() returns the first match.
    lines.removeIf([&](const Line& line) { return line.place == place; });
    lines.append(Line{place, {certificate.sha256Fingerprint, certificate.publicKeyPin}});
    storage_.writeTrustedCertificates(format(lines));
}

void HttpTrustStore::forget(const QString& place) {
    QList<Line> lines = parse(storage_.readTrustedCertificates());
    // An unknown place causes no write.
    if (lines.removeIf([&](const Line& line) { return line.place == place; }) > 0)
        storage_.writeTrustedCertificates(format(lines));
}
