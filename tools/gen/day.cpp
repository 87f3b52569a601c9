#include "day.h"

#include "calendar.h"

#include <fstream>
#include <memory>

namespace gen {

namespace {

// Relative activity per hour of the day: quiet in the early morning, busiest in the evening.
constexpr std::uint64_t kHourWeight[24] = {50, 38, 28, 20, 15, 12, 12, 15,  22,  30,  38, 45,
                                           52, 58, 62, 66, 72, 80, 92, 104, 112, 110, 96, 72};

struct HourCurve {
    std::uint64_t cumulative[25] = {};
    constexpr HourCurve() {
        for (int h = 0; h < 24; ++h)
            cumulative[h + 1] = cumulative[h] + kHourWeight[h];
    }
};
constexpr HourCurve kCurve;

// Second of the day reached after `pos` of `span` units of the day's traffic. Integer-only so
// every platform computes the same times.
std::uint32_t secondAt(std::uint64_t pos, std::uint64_t span) {
    constexpr int shift = 20;
    const std::uint64_t q = span ? pos * (std::uint64_t(1) << shift) / span : 0;
    const std::uint64_t u = q * kCurve.cumulative[24];
    int h = 0;
    while (h < 23 && (kCurve.cumulative[h + 1] << shift) <= u)
        ++h;
    const std::uint64_t into = u - (kCurve.cumulative[h] << shift);
    const std::uint64_t sec = std::uint64_t(h) * 3600 + into * 3600 / (kHourWeight[h] << shift);
    return sec > 86399 ? 86399 : std::uint32_t(sec);
}

// Small days get no oversized line; it would swamp them.
constexpr std::uint64_t kOversizedMinLines = 500;
constexpr std::uint64_t kOversizedMinBytes = 64 * 1024;
constexpr std::uint32_t kAwkwardOneIn = 2000;
constexpr std::size_t kFlushAt = 8 << 20;

} // namespace

DayResult writeDay(const World& world, std::uint64_t seed, const OutputFormat& format,
                   const DayJob& job) {
    DayResult result;
    std::ofstream file(job.path, std::ios::binary | std::ios::trunc);
    if (!file) {
        result.error = "cannot create " + job.path.string();
        return result;
    }

    Rng rng(mix(seed, std::uint64_t(job.dayNumber)));
    DayContext ctx;
    ctx.dayNumber = job.dayNumber;
    ctx.date = formatDate(civilFromDays(job.dayNumber));
    ctx.yesterday = formatDate(civilFromDays(job.dayNumber - 1));
    ctx.tomorrow = formatDate(civilFromDays(job.dayNumber + 1));
    EventMaker maker(world, ctx, rng);

    const bool byBytes = job.lines == 0;
    const std::uint64_t span = byBytes ? job.bytes : job.lines;
    const bool wantOversized =
        byBytes ? job.bytes >= kOversizedMinBytes : job.lines >= kOversizedMinLines;
    const std::uint64_t oversizedAt = span * rng.below(1000) / 1000;
    // Every line names a player then, so none is malformed or oversized.
    const bool allNamed = format.unicodePerMillion >= kMillion;
    bool oversizedDone = !wantOversized || allNamed;

    std::string out;
    out.reserve(kFlushAt + 2 * Text::capacity);
    out.append(byteOrderMark(format.encoding));
    std::string eol;
    appendEncoded(format.encoding, format.crlf ? "\r\n" : "\n", eol);

    // Expected seconds between lines, assuming ~100 bytes a line when sizing by bytes.
    const std::uint64_t gap = 86400 * (byBytes ? 100 : 1) / span;
    const int jitter = int(gap < 2 ? 2 : gap > 600 ? 600 : gap);

    char stamp[19];
    const std::string date = ctx.date + ' ';
    date.copy(stamp, 11);
    stamp[13] = stamp[16] = ':';
    const std::string_view stampView(stamp, 19);

    auto line = std::make_unique<Text>();
    std::uint64_t flushed = 0;
    std::uint32_t previous = 0;
    for (;;) {
        const std::uint64_t pos = byBytes ? flushed + out.size() : result.lines;
        if (pos >= span)
            break;

        // Jitter of about one line's share of time, then never step back in time.
        std::int64_t sec = std::int64_t(secondAt(pos, span)) + rng.range(-jitter, jitter);
        if (sec < previous)
            sec = previous;
        if (sec > 86399)
            sec = 86399;
        previous = std::uint32_t(sec);
        const unsigned h = previous / 3600, m = previous / 60 % 60, s = previous % 60;
        stamp[11] = char('0' + h / 10);
        stamp[12] = char('0' + h % 10);
        stamp[14] = char('0' + m / 10);
        stamp[15] = char('0' + m % 10);
        stamp[17] = char('0' + s / 10);
        stamp[18] = char('0' + s % 10);

        Text& t = *line;
        t.clear();
        if (!oversizedDone && pos >= oversizedAt) {
            t << stampView;
            maker.oversized(t);
            oversizedDone = true;
            appendEncoded(format.encoding, t.view(), out);
        } else if (!allNamed && rng.oneIn(kAwkwardOneIn)) {
            maker.awkward(t, stampView);
            appendEncoded(format.encoding, t.view(), out);
        } else if (format.unicodePerMillion &&
                   (allNamed || rng.below(kMillion) < format.unicodePerMillion)) {
            // Drawn only with a share set, so the other lines stay as they were without it.
            t << stampView;
            const auto name = maker.eventWithUnicodeName(t);
            appendEncoded(format.encoding, t.view().substr(0, name.at), out);
            appendUtf8(format.encoding, name.utf8, out);
            appendEncoded(format.encoding, t.view().substr(name.at), out);
        } else {
            t << stampView;
            maker.event(t);
            appendEncoded(format.encoding, t.view(), out);
        }
        out += eol;
        ++result.lines;

        if (out.size() >= kFlushAt) {
            file.write(out.data(), std::streamsize(out.size()));
            flushed += out.size();
            out.clear();
        }
    }
    file.write(out.data(), std::streamsize(out.size()));
    flushed += out.size();
    file.close();
    if (!file)
        result.error = "cannot write " + job.path.string();
    result.bytes = flushed;
    return result;
}

} // namespace gen
