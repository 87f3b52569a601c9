#pragma once

#include "events/EventMinute.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// The minute of every line of a chunk, read from its 8-bit text (where a
// placeholder is no digit, as the unit it stands for is none), kept as runs
// of consecutive lines that share one. It is
// built as the lines are cut, while each line is still in the cache, so that
// counting rows by time never reads the text again.
class LineMinutes {
public:
    // The minute of lines without a valid Time.
    static constexpr std::int64_t Untimed = std::numeric_limits<std::int64_t>::min();

    struct Run {
        std::int64_t minute;
        int firstLine;
    };

    // The next line of the chunk, as stored. The text must stay where it is
    // until the chunk is cut.
    void add(const std::uint8_t* line, std::size_t size) {
        const int index = lines_++;
        if (dropped_)
            return;
        std::int64_t minute = Untimed;
        if (size >= std::size_t(TimeLength)) {
            // The lines of one minute share their first sixteen units, so most
            // lines need only their seconds read.
            if (lastTimed_ && std::memcmp(line, lastTimed_, 16) == 0 &&
                eventtime::validSeconds(line)) {
                minute = lastMinute_;
            } else if (const auto parsed = eventtime::parseMinute(line)) {
                minute = *parsed;
                lastMinute_ = minute;
                lastTimed_ = line;
            }
        }
        if (!runs_.empty() && runs_.back().minute == minute)
            return;
        runs_.push_back({minute, index});
        // Lines that jump about in time would cost more here than their text
        // costs to read; such a chunk is counted from its text.
        if (runs_.size() > std::size_t(lines_) / 4 + 1024) {
            dropped_ = true;
            runs_ = {};
        }
    }

    // Lines whose minutes are not looked for: the minutes are no longer kept.
    void addUnknown(int lines = 1) {
        lines_ += lines;
        if (!dropped_) {
            dropped_ = true;
            runs_ = {};
        }
    }

    // The lines of next after those added so far.
    void append(const LineMinutes& next) {
        const int base = lines_;
        lines_ += next.lines_;
        if (dropped_ || next.dropped_) {
            dropped_ = true;
            runs_ = {};
            return;
        }
        for (const Run& run : next.runs_)
            if (runs_.empty() || runs_.back().minute != run.minute)
                runs_.push_back({run.minute, base + run.firstLine});
        if (runs_.size() > std::size_t(lines_) / 4 + 1024) {
            dropped_ = true;
            runs_ = {};
        }
    }

    // Whether every line added is in the runs.
    bool isKept() const { return !dropped_; }
    int lineCount() const { return lines_; }
    const std::vector<Run>& runs() const { return runs_; }
    // The run that holds line, of a chunk whose minutes are kept.
    std::vector<Run>::const_iterator runOf(int line) const {
        return std::upper_bound(runs_.begin(), runs_.end(), line,
                                [](int l, const Run& r) { return l < r.firstLine; }) -
               1;
    }

private:
    std::vector<Run> runs_;
    int lines_ = 0;
    bool dropped_ = false;
    const std::uint8_t* lastTimed_ = nullptr;
    std::int64_t lastMinute_ = 0;
};
