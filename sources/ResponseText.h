#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"
#include "platform/ScratchFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <optional>

// Turns an HTTP response body into lines. The characters come from the
// charset of the Content-Type; without one, from a charset named inside an
// HTML or XML body; else a text type reads as ISO-8859-1 (an XML one as
// us-ascii) and any other type byte for byte. An unknown charset also falls
// back to byte for byte. Lines end at CR LF, CR or LF; NULs are dropped.
// A charset of one byte per character is cut in place: body becomes the
// lines' storage, one byte per character.
LineList responseLines(QByteArrayView contentType, BigBuffer body);
LineList responseLines(QByteArrayView contentType, QByteArrayView body);
// The same lines, whose text is kept in scratch instead of memory (see
// FetchedText.h). Throws PlatformError when scratch cannot take it.
LineList storedResponseLines(QByteArrayView contentType, BigBuffer body,
                             const std::shared_ptr<ScratchFile>& scratch);

// The charset responseLines decodes with; empty for byte for byte.
QByteArray responseCharset(QByteArrayView contentType, QByteArrayView body);

// The code unit of every byte in charset, as the system's converter decodes
// it, when each byte alone is one character of its own and ASCII stays
// ASCII; nothing otherwise. Null stands for Latin-1. The same charset always
// gives the same table, which lives as long as the process.
std::optional<const ByteTable*> charsetByteTable(QByteArrayView charset);
