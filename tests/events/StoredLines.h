#pragma once

// Lines for the passes that read chunks directly: every storage a load
// uses, and a month in miniature that holds the awkward lines a real log
// does.
#include "events/LineList.h"
#include "events/RowMap.h"
#include "events/WorkSplit.h"
#include "platform/AnsiCodePage.h"
#include "platform/WorkProgress.h"
#include "sources/ResponseText.h"
#include "tests/support/TextLines.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <optional>
#include <random>

// Named after the bytes the lines come from: a server's answer in Latin-1, or a
// file in UTF-16, ANSI or UTF-8.
enum class Storage { Latin1, Utf16, Ansi, Utf8 };

// The lines as a load stores them: an answer in ISO-8859-1, its bytes read
// as Latin-1; a UTF-16 or UTF-8 file, each line in 8 bits where the ANSI code
// page holds it and as a wide line where it does not; or an ANSI file, its own
// bytes read through the code page. Nothing when the storage cannot hold the
// lines.
inline std::optional<LineList> loadedAs(const QStringList& lines, Storage storage) {
    QString text;
    for (const QString& line : lines)
        text += line + "\n";
    switch (storage) {
    case Storage::Latin1: {
        for (QChar c : text)
            if (c.unicode() > 0xFF)
                return std::nullopt;
        return responseLines("text/plain; charset=ISO-8859-1", text.toLatin1());
    }
    case Storage::Utf16:
        return linesOf(text);
    case Storage::Utf8:
        return fileLines("\xEF\xBB\xBF" + text.toUtf8());
    case Storage::Ansi: {
        // A last line "€" makes the lines need the code page; the callers
        // leave it out.
        const std::optional<QByteArray> bytes =
            AnsiCodePage::encodeExactly(text + QString::fromUtf16(u"\u20AC\n"));
        if (!bytes)
            return std::nullopt;
        return fileLines(*bytes);
    }
    }
    return std::nullopt;
}

// The lines in one storage, starting inside the first segment as an appended
// list does; nothing when the storage cannot hold them.
inline std::optional<LineList> stored(const QStringList& lines, Storage storage) {
    const std::optional<LineList> loaded = loadedAs(lines, storage);
    if (!loaded)
        return std::nullopt;
    LineList list;
    list.append(*loaded, 0, int(lines.size()));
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
    case Storage::Utf8:
        return "UTF-8";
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
    const Storage storages[] = {Storage::Ansi, Storage::Latin1, Storage::Utf16, Storage::Latin1,
                                Storage::Ansi, Storage::Utf16,  Storage::Utf8};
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
            // Lines a scan reads undecoded must not shift their fields, keep
            // their NULs or compare their Time otherwise.
            if ((storage == Storage::Utf8 || storage == Storage::Utf16) && chance(5)) {
                const QChar inserted[] = {QChar(0x00E9), QChar(0x9F8D), QChar(0)};
                line.insert(int(random() % std::uint32_t(std::min<qsizetype>(line.size(), 24) + 1)),
                            inserted[random() % 3]);
            }
            if (storage != Storage::Utf16)
                line.remove(
                    QRegularExpression(QStringLiteral("[^\\x{0}-\\x{FF}\\x{17D}\\x{20AC}]")));
            if (storage == Storage::Latin1)
                line.remove(QRegularExpression(QStringLiteral("[^\\x{0}-\\x{FF}]")));
            lines << line;
        }
        const std::optional<LineList> one = loadedAs(lines, storage);
        Q_ASSERT(one);
        all.append(*one, 100, one->count() - 300); // a run that starts inside its chunk
    }
    return all;
}
