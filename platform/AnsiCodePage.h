#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

#include "platform/ByteTable.h"

// The process's 8-bit code page for text without a byte order mark. On
// Windows that is the ANSI code page; elsewhere Windows-1252 stands in, with
// its five undefined bytes mapped to the code units of the same value, so
// every byte maps to one character and back.
namespace AnsiCodePage {

// The code unit of every byte when the code page is single-byte and known
// here; null when bytes go through the system's converter.
const ByteTable* singleByteTable();

bool isUtf8();

QString decode(QByteArrayView bytes);

// The bytes of text in the code page, or nothing when some character has no
// byte of its own there.
std::optional<QByteArray> encodeExactly(QStringView text);

} // namespace AnsiCodePage
