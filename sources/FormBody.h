#pragma once

#include <QByteArray>
#include <QStringList>

// Joins form fields "name=value" into an application/x-www-form-urlencoded
// body: A-Z a-z 0-9 * - . _ stay, a space becomes "+", everything else is
// written as its UTF-8 bytes in %XX. A field's name ends at its first "=".
QByteArray encodeFormBody(const QStringList& fields);
