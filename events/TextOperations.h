#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The text operations the filter is defined by. Every one works on UTF-16
// code units as they stand: no locale, no normalisation, no surrogate pairing.

// Negative, zero or positive as a sorts before, with or after b, comparing
// code units as unsigned 16-bit values; a prefix sorts before the longer text.
int compareOrdinal(QStringView a, QStringView b);

// True when needle occurs in haystack as a run of identical code units. An
// empty needle is never found.
bool containsText(QStringView haystack, QStringView needle);

// "A" to "Z" become "a" to "z"; every other code unit stays as it is.
QString asciiLower(QStringView text);

// True when every code unit is below U+0080.
bool isAscii(QStringView text);

// True when no code unit is above U+0020; the empty text is blank.
bool isBlank(QStringView text);

// The lines of a memo's text: a line ends at CR, LF or CR LF, a break after
// the last line adds no empty line, and the text ends at its first NUL.
QStringList splitMemoLines(QStringView text);
