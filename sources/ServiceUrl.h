#pragma once

#include <QString>

// The address of the server's LogsEvent interface, built from the untrimmed
// connection fields. "http" anywhere in the address counts as a scheme, and
// only a port of exactly "80" is left out, whatever the scheme.
QString serviceUrl(const QString& ipAddress, const QString& filePort, const QString& apiPath);
