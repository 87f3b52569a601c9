#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Every load cuts its text into lines here, whatever the text came in. A line
// ends at CR, at LF or at CR LF (one break); LF followed by CR is two breaks;
// the break after the last line gives no further empty line. NULs are
// dropped wherever they stand and cut nothing, so no line holds CR, LF or NUL.
//
// A line whose characters all have a byte in narrow (Latin-1 when null) is
// held in 8 bits. Any other line (a wide line) is held in 8 bits too, with a
// placeholder for each non-ASCII unit, and those units, lone surrogates and
// all, are kept beside in order. A day in UTF-8 or UTF-16 then costs what an
// ANSI one does, and lines in other scripts cost little more. The 8-bit text
// is written over the input itself, which becomes its storage.
//
// Each throws PlatformError when the text is too large for one store.

// What the units of a text are: bytes of a code page, kept as they are;
// UTF-8 bytes; UTF-16 code units in the machine's order or the other way.
enum class TextUnits { CodePage, Utf8, Utf16, Utf16Swapped };

// The units of buffer from start to end (indexes in units) as one chunk.
// narrow is the code page of the bytes for TextUnits::CodePage, else the one
// the 8-bit text holds characters in. The chunk reads its 8-bit text through
// table when given, else through narrow only when some line needs it.
std::shared_ptr<TextChunk> cutChunk(TextUnits units, BigBuffer buffer, std::size_t start,
                                    std::size_t end, const ByteTable* narrow,
                                    std::optional<const ByteTable*> table = std::nullopt);

// What a file's index keeps of a text it cut: where each line starts (in
// units from the buffer's start) and where the last ends (before NULs that
// follow the last break), which lines are
// not their units as they stand (NULs, or characters a code page byte or
// ASCII does not give as it stands), how many lines there are, whether
// some may be wide (holds a character other than ASCII), their minutes, and
// whether some line needs the table.
struct CutIndex {
    std::vector<std::uint32_t> lineStarts;
    std::vector<int> special; // ascending
    // Of UTF-8 and UTF-16: the special lines a scan for ASCII must decode
    // too (see ReadFor), ascending.
    std::vector<int> scanDecoded;
    int lines = 0;
    bool mayHoldWide = false;
    bool tableNeeded = false;
    LineMinutes minutes;
};

// Cuts the units of buffer as cutChunk does, but keeps only their index;
// the buffer is written over and stays the caller's.
void indexLines(TextUnits units, BigBuffer& buffer, std::size_t start, std::size_t end,
                const ByteTable* narrow, CutIndex& index);

// Lines of buffer indexed before: line k runs from unit starts[k] to
// starts[k + 1], its break included. The special lines (ascending) are
// decoded as cutChunk() decodes them; the others are taken as they stand.
// The chunk's offsets are the starts, and a line's text ends before the CR
// and LF at its end (a decoded line is padded with LF). Read through table.
std::shared_ptr<TextChunk> cutKnownLines(TextUnits units, BigBuffer buffer,
                                         std::vector<std::uint32_t> starts,
                                         const std::vector<int>& special, const ByteTable* narrow,
                                         const ByteTable* table);

// The bytes of buffer from start to size, each one character of codePage
// (Latin-1 when null), kept as they are. The lines keep the table only when
// some byte of them reads differently from Latin-1.
LineList cutCodePageLines(BigBuffer buffer, std::size_t start, std::size_t size,
                          const ByteTable* codePage);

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
