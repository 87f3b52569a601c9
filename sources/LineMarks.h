#pragma once

#include <cstddef>
#include <cstdint>

// A load's index finds its lines' breaks in marks made ahead of the line
// loop: a bit per code unit, 64 units a word, bit 0 for the first, for CR or
// LF, and for a unit the loop must look at (a NUL; for UTF-8 and UTF-16 also
// a unit other than ASCII).

// What the units are: bytes of a code page, UTF-8 bytes, or UTF-16 code
// units in the machine's order.
enum class MarkedUnits { CodePage, Utf8, Utf16 };

// Marks words * 64 units at units into breaks[0, words) and odd[0, words);
// returns whether some byte had its high bit set (code page bytes only, else
// false).
using MarkUnits = bool (*)(const void* units, std::size_t words, std::uint64_t* breaks,
                           std::uint64_t* odd);

// The ways of marking this build has, the plain one first; each machine
// runs those up to the one unitMarker() picks.
enum class MarkerKind { Plain, Sse2, Avx2 };

// The fastest marker of units this processor runs (AVX2 where it has it).
MarkUnits unitMarker(MarkedUnits units);
// The marker of that kind, or null when this build or processor lacks it.
MarkUnits unitMarker(MarkedUnits units, MarkerKind kind);
