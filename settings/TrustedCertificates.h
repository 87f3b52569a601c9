#pragma once

#include "settings/SettingsStore.h"

#include <QString>

// The TLS certificates the user chose to trust for the remote service, as
// the remote client writes them; empty until the first is trusted. A value
// that is not text, or a write that fails, throws PlatformError.
QString loadTrustedCertificates(const SettingsStore& store = SettingsStore());
void storeTrustedCertificates(const QString& certificates,
                              const SettingsStore& store = SettingsStore());
