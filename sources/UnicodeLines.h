#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <QString>

// Cuts Unicode text into lines exactly as LineCutter does (breaks at CR, LF
// or CR LF, NULs dropped), keeping each line whose characters all have a
// byte in narrow (Latin-1 when null) in 8 bits and only the others in
// UTF-16. A day in UTF-8 or UTF-16 then costs what an ANSI one does, and a few
// lines in other scripts widen only themselves. The narrow lines are written
// over the input itself, which becomes their storage.

// The UTF-8 bytes of buffer from start to size, decoded as decodeUtf8Lenient
// does.
LineList cutUtf8Lines(BigBuffer buffer, std::size_t start, std::size_t size,
                      const ByteTable* narrow);

// The UTF-16 code units of buffer from unit start to unit end, in the
// machine's order or, when swapped, with their bytes the other way round.
LineList cutUtf16Lines(BigBuffer buffer, std::size_t start, std::size_t end,
                       const ByteTable* narrow, bool swapped = false);

// Decoded text, copied; the text is released before the lines are cut.
LineList cutTextLines(QString text, const ByteTable* narrow);
