#pragma once

#include "sources/CertificateTrust.h"
#include "sources/HttpCertificate.h"

#include <QString>
#include <optional>

// The certificates the user trusted, one per host and port, each kept as its
// fingerprint and the pin of its public key. Stored as text, one entry a
// line: "host:port fingerprint pin".
class HttpTrustStore {
public:
    struct Entry {
        QString sha256Fingerprint;
        QString publicKeyPin;
    };

    explicit HttpTrustStore(CertificateTrust& storage)
        : storage_(storage) {}

    static QString placeOf(const QString& host, int port);

    std::optional<Entry> find(const QString& place) const;
    void trust(const QString& place, const HttpCertificate& certificate);
    void forget(const QString& place);

private:
    CertificateTrust& storage_;
};
