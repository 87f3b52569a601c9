#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gen {

enum class Encoding { Ansi, Utf8, Utf16le, Utf16be };

std::optional<Encoding> parseEncoding(std::string_view name);
std::string_view byteOrderMark(Encoding e);

// Appends Windows-1252 text to `out` in the target encoding.
void appendEncoded(Encoding e, std::string_view cp1252, std::string& out);

// Appends UTF-8 text to `out` in a Unicode target encoding (never Ansi); characters outside the
// BMP become surrogate pairs in UTF-16. `utf8` must be valid UTF-8.
void appendUtf8(Encoding e, std::string_view utf8, std::string& out);

// Converts UTF-8 source literals to Windows-1252; throws on characters it cannot hold,
// so a bad word list fails at startup instead of producing wrong bytes.
std::string toCp1252(std::u8string_view utf8);

} // namespace gen
