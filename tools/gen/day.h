#pragma once

#include "encoding.h"
#include "events.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace gen {

struct DayJob {
    std::int64_t dayNumber = 0; // days since 1970-01-01
    std::filesystem::path path;
    // Exactly one of the two is non-zero.
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0; // stop once the file holds at least this many bytes
};

// A line's Unicode name is drawn as below(kMillion) < unicodePerMillion, which for a tenth is true
// exactly where oneIn(10) is: --unicode-names and --unicode-share 0.1 write the same files.
constexpr std::uint32_t kMillion = 1000000;

struct OutputFormat {
    Encoding encoding = Encoding::Ansi;
    bool crlf = true;
    // Lines in a million that name a player outside Windows-1252; at a million every line does.
    std::uint32_t unicodePerMillion = 0;
};

struct DayResult {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    std::string error; // empty on success
};

// Writes one day file. The content depends only on the seed, the date and the job's size, so
// days can be written in any order or in parallel.
DayResult writeDay(const World& world, std::uint64_t seed, const OutputFormat& format,
                   const DayJob& job);

} // namespace gen
