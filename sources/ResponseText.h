#pragma once

#include "events/LineList.h"

#include <QByteArray>
#include <QByteArrayView>

// Turns an HTTP response body into lines. The characters come from the
// charset of the Content-Type; without one, from a charset named inside an
// HTML or XML body; else a text type reads as ISO-8859-1 (an XML one as
// us-ascii) and any other type byte for byte. An unknown charset also falls
// back to byte for byte. Lines end at CR LF, CR or LF; NULs are dropped.
LineList responseLines(QByteArrayView contentType, const QByteArray& body);

// The charset responseLines decodes with; empty for byte for byte.
QByteArray responseCharset(QByteArrayView contentType, QByteArrayView body);
