#pragma once

#include "sources/HttpCertificate.h"

class QWidget;

// Asks whether to trust a server's certificate that the system's checks
// refused, showing what it is. Cancel is the default answer.
bool askToTrust(QWidget* parent, const HttpCertificate& certificate, bool changed);
