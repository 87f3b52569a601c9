#pragma once

// Lines for the passes that read chunks directly: every storage a load
// uses, and a month in miniature that holds the awkward lines a real log
// does.
#include "events/LineList.h"
#include "events/RowMap.h"
#include "events/SharedWork.h"
#include "platform/WorkProgress.h"
#include "platform/AnsiCodePage.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

enum class Storage { Latin1, Utf16, Ansi };

// Lines stored the way a load stores them: bytes read as Latin-1, UTF-16, or
// an ANSI log's own bytes read through the code page.
inline std::shared_ptr<const TextChunk> chunkOf(const QStringList& lines, Storage storage) {
    QString text;
    for (const QString& line : lines)
        text += line + "\n";
    if (storage == Storage::Latin1) {
        for (QChar c : text)
            if (c.unicode() > 0xFF)
                return nullptr;
        return LineCutter::cut(text);
    }
    // A last line "€" makes the chunk need its storage; the callers ignore it.
    text += QString::fromUtf16(u"\u20AC\n");
    if (storage == Storage::Utf16)
        return LineCutter::cut(text);
    const std::optional<QByteArray> bytes = AnsiCodePage::encodeExactly(text);
    if (!bytes)
        return nullptr;
    BigBuffer buffer(std::size_t(bytes->size()));
    std::memcpy(buffer.data(), bytes->constData(), std::size_t(bytes->size()));
    return LineCutter::cutBytes(std::move(buffer), 0, std::size_t(bytes->size()),
                                AnsiCodePage::singleByteTable());
}

// The lines in one storage, without the line chunkOf adds, starting inside
// the chunk's first segment as an appended list does; nothing when the
// storage cannot hold them.
inline std::optional<LineList> stored(const QStringList& lines, Storage storage) {
    const std::shared_ptr<const TextChunk> chunk = chunkOf(lines, storage);
    if (!chunk)
        return std::nullopt;
    LineList one;
    one.appendChunk(chunk);
    LineList list;
    list.append(one, 0, int(lines.size()));
    return list;
}

// The rows shown: these lines, or every line when shown is empty.
inline RowMap rowsOf(const QList<int>& shown, int lineCount) {
    if (shown.isEmpty())
        return RowMap::allLines(lineCount);
    std::vector<LineIndex> lines;
    for (int line : shown)
        lines.push_back(LineIndex{line});
    return RowMap::ofLines(std::move(lines));
}

// Ways to share out the work: one thread, one row per task, odd splits, the default.
inline constexpr WorkSplit Splits[] = {{1, 1 << 20}, {2, 1}, {3, 7}, {0, 1 << 15}};

inline const WorkProgress& Running = WorkProgress::none();

inline const char* nameOf(Storage storage) {
    switch (storage) {
    case Storage::Latin1:
        return "Latin-1 bytes";
    case Storage::Utf16:
        return "UTF-16";
    case Storage::Ansi:
        return "ANSI bytes";
    }
    return "";
}

// A month in miniature: every storage, segments that start inside a chunk,
// and the awkward lines a real log holds.
inline LineList mixedLines() {
    std::mt19937 random(20261103);
    const auto pick = [&](const QStringList& from) {
        return from[int(random() % std::uint32_t(from.size()))];
    };
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const QStringList types = {"Account",  "API",    "Audit",  "Connect",   "File",
                               "Listing",  "Login",  "Logout", "RakeHouse", "AdminRemote",
                               "Resource", "System", "Table",  "Log",       "Chat",
                               "",         "tAP",    "table",  " Login",    "House"};
    const QStringList words = {"Win",        "wins",   "deposit", "declined", "TABLE",  "login",
                               "seat",       "a|b",    "|",       "  ",       "x",      "2026-11",
                               "\u00E9",     "\u00C4", "\u00E4",  "\u017D",   "\u20AC", "\u0416",
                               "\U0001F0A1", "WIN",    "lose"};
    LineList all;
    const Storage storages[] = {Storage::Ansi,   Storage::Latin1, Storage::Utf16,
                                Storage::Latin1, Storage::Ansi,   Storage::Utf16};
    for (Storage storage : storages) {
        QStringList lines;
        while (lines.size() < 1500) {
            QString time = QStringLiteral("2026-11-%1 %2:%3:07")
                               .arg(1 + random() % 4, 2, 10, QChar('0'))
                               .arg(random() % 24, 2, 10, QChar('0'))
                               .arg(random() % 60, 2, 10, QChar('0'));
            if (chance(3))
                time.truncate(int(random() % 19));
            QString line = time;
            if (time.size() == 19)
                line += chance(95) ? "|" : "x";
            line += pick(types);
            if (chance(97))
                line += "|";
            const int count = chance(2) ? 2600 : int(random() % 12);
            for (int w = 0; w < count; ++w)
                line += pick(words) + (chance(80) ? " " : "");
            if (chance(2))
                line.clear();
            if (storage != Storage::Utf16)
                line.remove(
                    QRegularExpression(QStringLiteral("[^\\x{0}-\\x{FF}\\x{17D}\\x{20AC}]")));
            if (storage == Storage::Latin1)
                line.remove(QRegularExpression(QStringLiteral("[^\\x{0}-\\x{FF}]")));
            lines << line;
        }
        const std::shared_ptr<const TextChunk> chunk = chunkOf(lines, storage);
        Q_ASSERT(chunk);
        LineList one;
        one.appendChunk(chunk);
        all.append(one, 100, one.count() - 300); // a run that starts inside its chunk
    }
    return all;
}
