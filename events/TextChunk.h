#pragma once

#include "events/LineMinutes.h"
#include "events/LineText.h"
#include "events/WideLines.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TextChunk;

// What a pass reads lines for. A pass that only looks for ASCII (every text
// it looks for, every Time bound and Type it compares is ASCII, and its code
// page keeps ASCII as it is) may take a line of UTF-8 as its bytes stand, and
// one of UTF-16 a byte a unit with a placeholder for each unit other than
// ASCII, wherever that answers as its characters would: its ASCII bytes are
// its ASCII characters, and no other byte is ASCII. Such lines are not
// decoded.
enum class ReadFor { Showing, AsciiScan };

// Where the text of a chunk held in a file is read again from.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The lines that start at the bytes starts[0], starts[1], ... of the
    // source, the last ending at starts.back(), as a chunk in memory read
    // through table; special lists (ascending) the lines k to decode, which
    // are not their bytes as they stand. Throws PlatformError when they cannot be
    // read as they were when indexed (the file changed).
    virtual std::shared_ptr<const TextChunk> read(std::span<const std::uint32_t> starts,
                                                  const std::vector<int>& special,
                                                  const ByteTable* table) const = 0;
};

// How many units line i of text holds, whose offsets may count the break
// after it (and LF padding).
template <class Char>
inline std::uint32_t lineSize(const Char* text, const std::uint32_t* offsets, int i) {
    const std::uint32_t begin = offsets[i];
    std::uint32_t end = offsets[i + 1];
    while (end > begin && (text[end - 1] == Char('\n') || text[end - 1] == Char('\r')))
        --end;
    return end - begin;
}

// The lines of one file (or one answer), without their line breaks, as one
// 8-bit text: a byte per code unit, back to back, with the offset of each
// line, so that a pass reads the chunk as one text. A line with characters
// the 8-bit text has no byte for (a wide line, see WideLines) keeps its
// ASCII there and a placeholder for each other unit, whose units are kept in
// order in a second store (see LineText's third form).
//
// A chunk holds that text in memory, or leaves it in its file and keeps an
// index: where each line starts, which lines are not their bytes as they
// stand, whether some may be wide, the lines' minutes. Passes then read() the
// lines they need as a chunk in memory, a few hundred kilobytes at a time,
// whose lines keep their breaks: a line's text ends before the CR and LF at
// its end (lineSize()). line() reads a group of lines through a small cache.
// A chunk is written once (sources/LineCutter.h) and shared read-only by
// every list that holds its lines.
class TextChunk {
public:
    // Lines the list reads from a file at once.
    static constexpr int GroupLines = 64;

    // Code units back to back; offsets[k] is where line k starts,
    // offsets[lineCount] the end.
    struct Store {
        BigBuffer text;
        std::vector<std::uint32_t> offsets{0};
    };

    ~TextChunk();

    int lineCount() const { return file_ ? fileLines_ : wideLines_.lineCount(); }
    // Whether some line may be wide: a chunk in a file knows only that some
    // line holds a character other than ASCII.
    bool mayHoldWideLines() const;
    bool isInFile() const { return file_ != nullptr; }

    // Line i. A line of a file is read with its group, through a cache, and
    // holds what it was read into; when the file cannot be read as it was,
    // the line is empty and readFailure() says why.
    LineText line(int i) const {
        if (file_)
            return lineInFile(i);
        const std::uint32_t begin = text_.offsets[std::size_t(i)];
        const std::uint8_t* bytes = text() + begin;
        const qsizetype size = qsizetype(lineSize(text(), offsets(), i));
        if (wideLines_.isWide(i))
            return LineText::withNonAscii(bytes, size, nonAsciiOf(wideLines_.wideBefore(i)));
        return LineText(bytes, size, table_);
    }

    // Lines of a chunk in memory: line i of the chunk is line
    // i - firstLine of text, which held keeps alive (null when text is the
    // chunk itself).
    struct Text {
        std::shared_ptr<const TextChunk> held;
        const TextChunk* text = nullptr;
        int firstLine = 0;
    };
    // At least lines [first, last) in memory, for why. Throws PlatformError
    // when the file cannot be read as it was indexed.
    Text read(int first, int last, ReadFor why = ReadFor::Showing) const;
    // Where a read from first should end to stay within the bytes the chunk
    // reads at once (or one line): after first, at most last.
    int readEnd(int first, int last) const;
    // What went wrong the last time line() could not read its file; empty
    // when nothing did.
    QString readFailure() const;

    // The table the 8-bit text of lines that are not wide is read through;
    // null for Latin-1.
    const ByteTable* byteTable() const { return table_; }
    // Of a chunk in memory.
    const WideLines& wideLines() const { return wideLines_; }

    // Every line's 8-bit text of a chunk in memory, for passes that scan it
    // whole: line i starts at text()[offsets()[i]] and holds lineSize() units;
    // a CR or LF may stand between it and the next.
    const std::uint8_t* text() const {
        return reinterpret_cast<const std::uint8_t*>(text_.text.data());
    }
    const std::uint32_t* offsets() const { return text_.offsets.data(); }

    // The minute of each line, or null when the lines jump about in time too
    // much for that to pay.
    const LineMinutes* minutes() const { return minutes_.isKept() ? &minutes_ : nullptr; }

    std::size_t bytesHeld() const;

    // A chunk of text already cut: text holds every line, with no CR, LF or
    // NUL; nonAscii the non-ASCII units of each wide line, in order.
    static std::shared_ptr<TextChunk> fromParts(Store text, Store nonAscii, WideLines wideLines,
                                                LineMinutes minutes, const ByteTable* table);

    // What a chunk whose text stays in its file keeps of its lines.
    struct FileIndex {
        // The byte where each line starts, and where the last one ends.
        std::vector<std::uint32_t> lineStarts;
        // A bit a line, set where the line is not its bytes as they stand.
        std::vector<std::uint64_t> special;
        // The special lines a scan for ASCII must decode too, ascending;
        // without it, all of them.
        std::optional<std::vector<int>> scanDecoded;
        bool mayHoldWide = false;
        LineMinutes minutes;
    };
    // A chunk whose text stays in source. A pass reads about readBytes of it
    // at a time.
    static std::shared_ptr<TextChunk> inFile(std::shared_ptr<const LineSource> source,
                                             FileIndex index, const ByteTable* table,
                                             std::uint32_t readBytes);

private:
    struct FileText;

    TextChunk();

    LineText lineInFile(int i) const;

    const char16_t* nonAsciiOf(int wide) const {
        return reinterpret_cast<const char16_t*>(nonAscii_.text.data()) +
               nonAscii_.offsets[std::size_t(wide)];
    }

    Store text_;
    Store nonAscii_;
    WideLines wideLines_;
    LineMinutes minutes_;
    const ByteTable* table_ = nullptr;
    std::unique_ptr<FileText> file_;
    int fileLines_ = 0;
};
