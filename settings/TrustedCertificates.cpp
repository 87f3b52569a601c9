/*
 * Keeps all the certificates as one text value in the OVEvents section, so storing replaces the
 * whole set at once.
 */
#include "settings/TrustedCertificates.h"

namespace {
const QString Name = QStringLiteral("TrustedCertificates");
}

QString loadTrustedCertificates(const SettingsStore& store) {
    return store.ReadString(SettingsStore::OVEvents, Name, QString());
}

void storeTrustedCertificates(const QString& certificates, const SettingsStore& store) {
    store.WriteString(SettingsStore::OVEvents, Name, certificates);
}
