/*
 * Steps through a list's segments and keeps the last block read from a file, so that neighbouring
 * lines are served without reading again.
 */
#include "events/LineReader.h"

LineText LineReader::line(int i) {
    // A line before the current segment restarts the walk from the first; i must be below the
    // list's count, or the stepping runs past the last segment.
    const std::vector<LineList::Segment>& segments = lines_.segments();
    // Lines ascend, so the segment is found by stepping.
    if (segment_ >= segments.size() || i < segments[segment_].start)
        segment_ = 0;
    while (i >= segments[segment_].start + segments[segment_].lineCount)
        ++segment_;
    const LineList::Segment& segment = segments[segment_];
    const int inChunk = segment.firstLine + (i - segment.start);
    if (!segment.chunk->isInFile())
        return segment.chunk->line(inChunk);
    if (readFrom_ != segment.chunk || inChunk < text_.firstLine || inChunk >= readEnd_) {
        readEnd_ = segment.chunk->readEnd(inChunk, segment.firstLine + segment.lineCount);
        text_ = segment.chunk->read(inChunk, readEnd_);
        readFrom_ = segment.chunk;
    }
    return text_.text->line(inChunk - text_.firstLine);
}
