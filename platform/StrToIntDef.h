#pragma once

#include <QStringView>

// The text of a stored integer as a 32-bit number: leading blanks, an
// optional sign, then decimal digits or hexadecimal ones after "$", "x" or
// "0x". Anything else (no digits, a trailing character, an overflow) gives
// Default.
int StrToIntDef(QStringView S, int Default);
