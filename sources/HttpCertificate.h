#pragma once

#include <QByteArray>
#include <QString>

// The certificate a server showed, as the user is asked to trust it.
struct HttpCertificate {
    QString host;
    int port = 0;
    QString subject;
    QString issuer;
    QString validFrom;
    QString validUntil;
    // SHA-256 of the DER certificate, upper-case hex pairs joined by ":".
    QString sha256Fingerprint;
    // "sha256//" and the base64 SHA-256 of the public key (SubjectPublicKeyInfo).
    QString publicKeyPin;

    // Fills the fields from the "Key:value" lines the TLS library reports for
    // the server's own certificate; false when its "Cert:" PEM is unusable.
    bool readCertInfo(const QStringList& fields);

    static QString fingerprintOf(const QByteArray& der);
    // Empty when der is not an X.509 certificate.
    static QString publicKeyPinOf(const QByteArray& der);
    static QByteArray derFromPem(QByteArrayView pem);
};
