#pragma once

#include <QString>

// Where the certificates the user chose to trust are kept: one text value of
// the settings store. Read anew for every use, written at once on a change.
class CertificateTrust {
public:
    virtual ~CertificateTrust() = default;
    virtual QString readTrustedCertificates() = 0;
    virtual void writeTrustedCertificates(const QString& text) = 0;
};
