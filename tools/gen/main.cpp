// Writes realistic daily event log files for trying out and benchmarking the viewer.

#include "calendar.h"
#include "day.h"
#include "encoding.h"
#include "events.h"
#include "text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Turns the command line into one job per calendar day and has a pool of threads write the files.
// parseArguments fills an Options or throws UsageError, so main touches the disk only once the
// arguments have passed every check. main then builds a single World from the seed, which the
// workers share by const reference, and lists the jobs in date order. Each worker claims a job
// index from an atomic counter and stores its DayResult in the slot of the same index. After the
// joins, main adds up the results and derives the exit code: 0 for success or help, 1 for a failed
// run, 2 for bad arguments.
constexpr std::string_view kUsage =
    "usage: tallyglass-gen --out DIR [options]\n"
    "\n"
    "Writes one event log per day, named EventLogYYYY-MM-DD.txt, into DIR.\n"
    "\n"
    "  --out DIR              output folder, created if missing (required)\n"
    "  --days N               number of days (default 30)\n"
    "  --start YYYY-MM-DD     first day (default 2026-11-01)\n"
    "  --lines-per-day N      lines in each file (default 10000)\n"
    "  --bytes TOTAL          total size instead, spread evenly over the days;\n"
    "                         suffix K, M or G for 1024, 1024^2, 1024^3 (e.g. 1G, 200M, 50K)\n"
    "  --seed S               unsigned 64-bit seed (default 1); same arguments, same bytes\n"
    "  --encoding E           ansi (Windows-1252, default), utf8, utf16le or utf16be;\n"
    "                         the Unicode ones start with a byte order mark\n"
    "  --eol E                crlf (default) or lf\n"
    "  --unicode-names        name a player in Cyrillic, CJK or with emoji (outside the BMP)\n"
    "                         in one line in ten; needs a Unicode --encoding\n"
    "  --unicode-share F      the same in this share of the lines, 0.0 to 1.0 (to a millionth);\n"
    "                         1.0 names one in every line, leaving out the malformed and\n"
    "                         oversized ones; the last of the two switches counts\n"
    "  -h, --help             show this help\n";

// The member initializers are the defaults the usage text states, so change both together. Only
// `out` has no usable default, which is why parseArguments insists on --out.
struct Options {
    std::filesystem::path out;
    std::uint64_t days = 30;
    gen::Date start{2026, 11, 1};
    std::uint64_t linesPerDay = 10000;
    std::uint64_t totalBytes = 0; // non-zero: size by bytes instead of lines
    std::uint64_t seed = 1;
    gen::OutputFormat format;
};

// Thrown by parseArguments and caught in main. An empty message stands for a request for help
// rather than a mistake, so real errors must always carry text.
struct UsageError {
    std::string message;
};

// The whole string has to be digits: from_chars stops at the first other character, so "12x"
// leaves `end` short of the end and is refused. Signs, spaces, empty input and values above 64
// bits give nullopt as well.
std::optional<std::uint64_t> parseUnsigned(std::string_view s) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

// A share from 0 to 1 in millionths.
std::optional<std::uint32_t> parseShare(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Written as a negated range test so that NaN, which from_chars accepts and which fails every
    // comparison, is rejected too.
    if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0 && v <= 1))
        return std::nullopt;
    // Rounds instead of truncating, because a decimal share is rarely exact in binary and could
    // otherwise end up one millionth too low.
    return std::uint32_t(std::lround(v * gen::kMillion));
}

// Reads a number with an optional K, M or G and an optional trailing B, in either case. "200MB"
// loses the B, then the M sets the multiplier to 2^20, and 200 * 1048576 gives 209715200. A suffix
// without digits leaves an empty string, which parseUnsigned refuses.
std::optional<std::uint64_t> parseSize(std::string_view s) {
    std::uint64_t multiplier = 1;
    if (!s.empty() && (s.back() == 'B' || s.back() == 'b'))
        s.remove_suffix(1);
    if (!s.empty()) {
        switch (s.back()) {
        case 'K':
        case 'k':
            multiplier = std::uint64_t(1) << 10;
            break;
        case 'M':
        case 'm':
            multiplier = std::uint64_t(1) << 20;
            break;
        case 'G':
        case 'g':
            multiplier = std::uint64_t(1) << 30;
            break;
        }
        // Every unit letter sets a multiplier above 1, so 1 means the last character belongs to
        // the number and must stay.
        if (multiplier != 1)
            s.remove_suffix(1);
    }
    const auto v = parseUnsigned(s);
    // Capped so per-day arithmetic on byte positions cannot overflow.
    if (!v || *v > (std::uint64_t(1) << 42) / multiplier)
        return std::nullopt;
    return *v * multiplier;
}

// Checks each value as it is read, but leaves rules that involve several options until after the
// loop, since options may come in any order. A repeated option overwrites the earlier value.
Options parseArguments(int argc, char** argv) {
    Options o;
    bool sawLines = false, sawBytes = false, sawOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help")
            throw UsageError{};
        std::string_view value;
        bool inlineValue = false;
        // Splits "--seed=5" into name and value at the first '=', so "--out=a=b" still yields the
        // folder "a=b". From here on `arg` is only the name, which is what the error messages
        // quote.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Call it at most once per option: without an inline value it advances `i`, so that the
        // loop does not read the value as the next option.
        auto takeValue = [&]() -> std::string_view {
            if (inlineValue)
                return value;
            if (i + 1 >= argc)
                throw UsageError{"missing value for " + std::string(arg)};
            return argv[++i];
        };
        auto bad = [&](std::string_view v) {
            return UsageError{"invalid value for " + std::string(arg) + ": '" + std::string(v) +
                              "'"};
        };

        if (arg == "--out") {
            const auto v = takeValue();
            if (v.empty())
                throw bad(v);
            o.out = std::filesystem::path(std::string(v));
            sawOut = true;
        } else if (arg == "--days") {
            const auto v = takeValue();
            const auto n = parseUnsigned(v);
            if (!n || *n < 1 || *n > 100000)
                throw bad(v);
            o.days = *n;
        } else if (arg == "--start") {
            const auto v = takeValue();
            const auto d = gen::parseDate(v);
            if (!d)
                throw bad(v);
            o.start = *d;
        } else if (arg == "--lines-per-day") {
            const auto v = takeValue();
            const auto n = parseUnsigned(v);
            if (!n || *n < 1 || *n > (std::uint64_t(1) << 40))
                throw bad(v);
            o.linesPerDay = *n;
            sawLines = true;
        } else if (arg == "--bytes") {
            const auto v = takeValue();
            const auto n = parseSize(v);
            if (!n || *n < 1)
                throw bad(v);
            o.totalBytes = *n;
            sawBytes = true;
        } else if (arg == "--seed") {
            const auto v = takeValue();
            const auto n = parseUnsigned(v);
            if (!n)
                throw bad(v);
            o.seed = *n;
        } else if (arg == "--encoding") {
            const auto v = takeValue();
            const auto e = gen::parseEncoding(v);
            if (!e)
                throw bad(v);
            o.format.encoding = *e;
        } else if (arg == "--eol") {
            const auto v = takeValue();
            if (v != "crlf" && v != "lf")
                throw bad(v);
            o.format.crlf = v == "crlf";
        } else if (arg == "--unicode-names") {
            if (inlineValue)
                throw UsageError{"--unicode-names takes no value"};
            // Shares its field with --unicode-share, which is what makes the last of the two
            // switches win.
            o.format.unicodePerMillion = gen::kMillion / 10;
        } else if (arg == "--unicode-share") {
            const auto v = takeValue();
            const auto share = parseShare(v);
            if (!share)
                throw bad(v);
            o.format.unicodePerMillion = *share;
        } else {
            throw UsageError{"unknown argument '" + std::string(argv[i]) + "'"};
        }
    }
    if (!sawOut)
        throw UsageError{"--out is required"};
    if (sawLines && sawBytes)
        throw UsageError{"use either --lines-per-day or --bytes, not both"};
    // The first day counts, hence the minus one: 30 days from 2026-11-01 end on 2026-11-30.
    const std::int64_t last = gen::daysFromCivil(o.start) + std::int64_t(o.days) - 1;
    if (last > gen::daysFromCivil({9999, 12, 31}))
        throw UsageError{"the last day would be past 9999-12-31"};
    // A share of zero passes with any encoding, as no such name is then asked for.
    if (o.format.unicodePerMillion && o.format.encoding == gen::Encoding::Ansi)
        throw UsageError{"--unicode-names and --unicode-share need --encoding utf8, utf16le or "
                         "utf16be: Windows-1252 cannot hold those names"};
    // Guarantees that the division in main gives each day at least one byte.
    if (sawBytes && o.totalBytes < o.days)
        throw UsageError{"--bytes must be at least one byte per day"};
    return o;
}

std::string grouped(std::uint64_t v) {
    gen::Text t;
    t.grouped(v);
    return std::string(t.view());
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    try {
        opt = parseArguments(argc, argv);
    } catch (const UsageError& e) {
        // Requested help goes to stdout with exit code 0; mistakes go to stderr. Passing
        // kUsage.data() as a C string works because the view covers a whole literal, with its
        // terminator right behind it.
        if (e.message.empty()) {
            std::fputs(kUsage.data(), stdout);
            return 0;
        }
        std::fprintf(stderr, "tallyglass-gen: %s\n\n%s", e.message.c_str(), kUsage.data());
        return 2;
    }

    const auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    std::filesystem::create_directories(opt.out, ec);
    if (ec || !std::filesystem::is_directory(opt.out)) {
        std::fprintf(stderr, "tallyglass-gen: cannot create folder %s: %s\n",
                     opt.out.string().c_str(), ec ? ec.message().c_str() : "not a folder");
        return 1;
    }

    // Optional, so that construction can sit inside the try block while the object outlives it for
    // the workers.
    std::optional<gen::World> world;
    try {
        world.emplace(opt.seed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tallyglass-gen: %s\n", e.what());
        return 1;
    }

    // The days end by 9999-12-31, so their count fits a size_t of 32 bits too.
    std::vector<gen::DayJob> jobs(std::size_t(opt.days));
    const std::int64_t first = gen::daysFromCivil(opt.start);
    for (std::uint64_t i = 0; i < opt.days; ++i) {
        gen::DayJob& job = jobs[std::size_t(i)];
        job.dayNumber = first + std::int64_t(i);
        job.path =
            opt.out / ("EventLog" + gen::formatDate(gen::civilFromDays(job.dayNumber)) + ".txt");
        // The first `totalBytes % days` days take one extra byte each, so the sizes add up
        // exactly: 1000 bytes over 3 days become 334, 333 and 333.
        if (opt.totalBytes)
            job.bytes = opt.totalBytes / opt.days + (i < opt.totalBytes % opt.days ? 1 : 0);
        else
            job.lines = opt.linesPerDay;
    }

    // Each day has its own seed, so the worker count does not change the output.
    std::vector<gen::DayResult> results(jobs.size());
    // fetch_add hands out each index once, so no two threads write the same element of `results`
    // and no lock is needed. The vector must keep its size while the workers run.
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();)
            results[i] = gen::writeDay(*world, opt.seed, opt.format, jobs[i]);
    };
    const unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, so 2 is used then. The main
    // thread is one of the workers, so the loop below starts at 1: 8 cores and 3 days give 3
    // workers, 2 of them new threads.
    const std::size_t threadCount = std::min<std::size_t>(hw ? hw : 2, jobs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < threadCount; ++i)
        threads.emplace_back(worker);
    worker();
    // Results may be read only after every join, which also makes the other threads' writes
    // visible here.
    for (auto& t : threads)
        t.join();

    std::uint64_t lines = 0, bytes = 0;
    int failures = 0;
    // Goes through the results in day order, so errors print by date whichever worker finished
    // first. One failed day does not stop the others, but makes the exit code 1.
    for (const auto& r : results) {
        if (!r.error.empty()) {
            std::fprintf(stderr, "tallyglass-gen: %s\n", r.error.c_str());
            ++failures;
        }
        lines += r.lines;
        bytes += r.bytes;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu files, %s lines, %s bytes written to %s in %.2f s\n",
                jobs.size() - std::size_t(failures), grouped(lines).c_str(), grouped(bytes).c_str(),
                opt.out.string().c_str(), seconds);
    return failures ? 1 : 0;
}
