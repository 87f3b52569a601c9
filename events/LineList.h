#pragma once

#include "events/TextChunk.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// An ordered list of lines (duplicates and empty lines kept), held as runs of
// lines of shared text chunks. Copying a list or appending one to another
// shares the text; no line is ever copied.
class LineList {
public:
    // A run of consecutive lines of one chunk, and the index in this list of
    // the first of them.
    // A file's lines are one run. The list holds the chunk; a segment only
    // points at it, so that a list joined from many pieces copies without
    // touching reference counts.
    struct Segment {
        const TextChunk* chunk = nullptr;
        int firstLine = 0; // in the chunk
        int lineCount = 0;
        int start = 0; // index in the list of the segment's first line
    };

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    LineText line(int i) const;

    void clear();
    void appendChunk(std::shared_ptr<const TextChunk> chunk);
    // Appends lines firstLine .. firstLine + n - 1 of chunk.
    void appendLines(std::shared_ptr<const TextChunk> chunk, int firstLine, int n);
    // Appends every line of other, in order.
    void append(const LineList& other);
    // Appends lines first .. first + n - 1 of other.
    void append(const LineList& other, int first, int n);

    const std::vector<Segment>& segments() const { return segments_; }
    // Why a line of a file could not be read again, the last time one could
    // not (see TextChunk::line); empty when none failed.
    QString readFailure() const;
    std::size_t bytesHeld() const;

private:
    const Segment& segmentOf(int i) const;

    // Adds chunk to the chunks held unless it is one of the latest.
    void hold(const std::shared_ptr<const TextChunk>& chunk);

    std::vector<Segment> segments_;
    // The chunks the segments point at; now and then one twice, never missing.
    std::vector<std::shared_ptr<const TextChunk>> chunks_;
    int count_ = 0;
};
