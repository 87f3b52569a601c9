#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

// Decodes UTF-8 leniently: each maximal invalid sequence (a stray byte, or
// the valid start of a sequence cut short) becomes one U+FFFD and decoding
// goes on with the next byte. out must hold n code units; returns how many
// were written.
std::size_t decodeUtf8Lenient(const std::uint8_t* in, std::size_t n, char16_t* out);

QString decodeUtf8Lenient(QByteArrayView bytes);
