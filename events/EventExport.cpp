#include "events/EventExport.h"

#include "events/LineReader.h"

#include "events/EventLine.h"

#include "platform/AnsiCodePage.h"
#include "platform/BigBuffer.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Simd.h"

namespace {

[[noreturn]] void cannotCreate(const QString& fileName, const QString& reason) {
    throw PlatformError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(FileSystem::fullPath(fileName), reason));
}

[[noreturn]] void streamWriteError(const QFileDevice& file) {
    throw PlatformError(QStringLiteral("Stream write error"),
                        QStringLiteral("Writing \"%1\" failed: %2")
                            .arg(FileSystem::fullPath(file.fileName()), file.errorString()));
}

// Rows between two looks at the cancel flag and two progress reports.
constexpr int RowsPerStep = 1 << 16;

// Collects the file's bytes and hands them to the file in large writes.
class Output {
public:
    explicit Output(QSaveFile& file)
        : file_(file)
        , buffer_(Capacity) {}

    // Units of a piece converted per step: at most 4 bytes each fit the buffer.
    static constexpr std::size_t Step = 64 * 1024;

    // Room for n more bytes, n at most 4 * Step; commit() says how many were used.
    char* reserve(std::size_t n) {
        if (used_ + n > Capacity)
            flush();
        return data() + used_;
    }
    void commit(std::size_t n) { used_ += n; }

    void append(const char* p, std::size_t n) {
        if (n == 0)
            return;
        if (n > Capacity - used_) {
            flush();
            if (n > Capacity / 2) {
                writeAll(p, n);
                return;
            }
        }
        std::memcpy(data() + used_, p, n);
        used_ += n;
    }

    void flush() {
        writeAll(data(), used_);
        used_ = 0;
    }

private:
    static constexpr std::size_t Capacity = 8 * 1024 * 1024;

    char* data() { return reinterpret_cast<char*>(buffer_.data()); }

    void writeAll(const char* p, std::size_t n) {
        const qint64 from = written_;
        while (n > 0) {
            const qint64 written = file_.write(p, qint64(n));
            if (written <= 0)
                streamWriteError(file_);
            p += written;
            n -= std::size_t(written);
            written_ += written;
        }
        // The disk starts on these bytes while the next are made, so the
        // sync of the commit has little left to wait for.
        FileSystem::startWriteBack(file_.handle(), from, written_ - from);
    }

    QSaveFile& file_;
    BigBuffer buffer_; // only the pages written to are ever touched
    std::size_t used_ = 0;
    qint64 written_ = 0;
};

// The separators and line ends of the 8-bit encodings: ASCII as it is.
struct AsciiAsBytes {
    static void ascii(const char* p, std::size_t n, Output& out) { out.append(p, n); }
};

// A run of code units of one line, as the chunk stores them.
struct Piece {
    LineText text;
    qsizetype from;
    qsizetype length;
};

// The ANSI code page when it is single-byte: every code unit that has a byte.
class AnsiBytes : public AsciiAsBytes {
public:
    explicit AnsiBytes(const ByteTable& table)
        : table_(table) {
        low_.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char16_t u = table[std::size_t(b)];
            if (u <= 0xFF)
                low_[u] = std::int16_t(b);
            else
                high_.emplace_back(u, std::uint8_t(b));
        }
        std::sort(high_.begin(), high_.end());
    }

    // Appends piece in the code page; false when some unit has no byte there.
    bool put(const Piece& piece, Output& out) const {
        return piece.text.visit([&](auto units) {
            return put(units.data() + piece.from, std::size_t(piece.length), piece.text.byteTable(),
                       out);
        });
    }

private:
    int byteOf(char16_t u) const {
        if (u <= 0xFF)
            return low_[u];
        const auto it =
            std::lower_bound(high_.begin(), high_.end(), std::make_pair(u, std::uint8_t(0)));
        return it != high_.end() && it->first == u ? it->second : -1;
    }

    bool put(const std::uint8_t* p, std::size_t n, const ByteTable* chunkTable, Output& out) const {
        // The loader keeps an ANSI log's own bytes: they are the export's bytes.
        if (chunkTable && (chunkTable == &table_ || *chunkTable == table_)) {
            out.append(reinterpret_cast<const char*>(p), n);
            return true;
        }
        for (std::size_t done = 0; done < n;) {
            const std::size_t k = std::min(n - done, Output::Step);
            auto* d = reinterpret_cast<std::uint8_t*>(out.reserve(k));
            std::memcpy(d, p + done, k);
            // ASCII is the same everywhere; only the other bytes are looked up.
            for (std::size_t i = 0; i < k;) {
                std::uint64_t eight;
                if (i + 8 <= k &&
                    (std::memcpy(&eight, d + i, 8), !(eight & 0x8080808080808080ull))) {
                    i += 8;
                    continue;
                }
                if (d[i] >= 0x80) {
                    const int b = byteOf(chunkTable ? (*chunkTable)[d[i]] : char16_t(d[i]));
                    if (b < 0)
                        return false;
                    d[i] = std::uint8_t(b);
                }
                ++i;
            }
            out.commit(k);
            done += k;
        }
        return true;
    }

    bool put(const char16_t* p, std::size_t n, const ByteTable*, Output& out) const {
        for (std::size_t done = 0; done < n;) {
            const std::size_t k = std::min(n - done, Output::Step);
            char* d = out.reserve(k);
            const char16_t* q = p + done;
            for (std::size_t i = 0; i < k;) {
#ifdef TALLYGLASS_SSE2
                // Eight ASCII units at a time are narrowed as they are.
                if (i + 8 <= k) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
                    const __m128i high = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(v, v));
                        i += 8;
                        continue;
                    }
                }
#endif
                for (const std::size_t stop = std::min(k, i + 8); i < stop; ++i) {
                    const int b = byteOf(q[i]);
                    if (b < 0)
                        return false;
                    d[i] = char(b);
                }
            }
            out.commit(k);
            done += k;
        }
        return true;
    }

    const ByteTable& table_;
    std::array<std::int16_t, 256> low_;
    std::vector<std::pair<char16_t, std::uint8_t>> high_;
};

// UTF-8. It cannot hold a lone surrogate, which a cut of the Time or the
// Description through a surrogate pair leaves.
class Utf8Bytes : public AsciiAsBytes {
public:
    bool put(const Piece& piece, Output& out) const {
        return piece.text.visit([&](auto units) {
            return put(units.data() + piece.from, std::size_t(piece.length), piece.text.byteTable(),
                       out);
        });
    }

private:
    static char* unit(char* d, char32_t c) {
        if (c < 0x80) {
            *d++ = char(c);
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *d++ = char(0xE0 | (c >> 12));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
        } else {
            *d++ = char(0xF0 | (c >> 18));
            *d++ = char(0x80 | ((c >> 12) & 0x3F));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
        }
        return d;
    }

    static bool put(const std::uint8_t* p, std::size_t n, const ByteTable* table, Output& out) {
        for (std::size_t done = 0; done < n;) {
            const std::size_t k = std::min(n - done, Output::Step);
            char* begin = out.reserve(3 * k);
            char* d = begin;
            for (std::size_t i = done; i < done + k; ++i)
                d = unit(d, table ? (*table)[p[i]] : char16_t(p[i]));
            out.commit(std::size_t(d - begin));
            done += k;
        }
        return true;
    }

    static bool put(const char16_t* p, std::size_t n, const ByteTable*, Output& out) {
        for (std::size_t i = 0; i < n;) {
            const std::size_t stop = std::min(n, i + Output::Step);
            char* begin = out.reserve(4 * Output::Step + 4);
            char* d = begin;
            while (i < stop) {
                const char16_t c = p[i++];
                if (c >= 0xD800 && c <= 0xDBFF && i < n && p[i] >= 0xDC00 && p[i] <= 0xDFFF) {
                    d = unit(d, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (p[i++] - 0xDC00));
                } else if (c >= 0xD800 && c <= 0xDFFF) {
                    return false;
                } else {
                    d = unit(d, c);
                }
            }
            out.commit(std::size_t(d - begin));
        }
        return true;
    }
};

// UTF-16, little-endian: holds every code unit as it is.
class Utf16Bytes {
public:
    bool put(const Piece& piece, Output& out) const {
        piece.text.visit([&](auto units) {
            const auto* p = units.data() + piece.from;
            const ByteTable* table = piece.text.byteTable();
            for (std::size_t done = 0, n = std::size_t(piece.length); done < n;) {
                const std::size_t k = std::min(n - done, Output::Step);
                char* d = out.reserve(2 * k);
                for (std::size_t i = 0; i < k; ++i) {
                    const char16_t c = table ? (*table)[p[done + i]] : char16_t(p[done + i]);
                    d[2 * i] = char(c & 0xFF);
                    d[2 * i + 1] = char(c >> 8);
                }
                out.commit(2 * k);
                done += k;
            }
        });
        return true;
    }

    static void ascii(const char* p, std::size_t n, Output& out) {
        for (std::size_t i = 0; i < n; ++i) {
            const char unit[2] = {p[i], 0};
            out.append(unit, 2);
        }
    }
};

// The system's converter, for a multi-byte ANSI code page.
class SystemBytes : public AsciiAsBytes {
public:
    bool put(const Piece& piece, Output& out) const {
        const std::optional<QByteArray> bytes =
            AnsiCodePage::encodeExactly(piece.text.mid(piece.from, piece.length).toString());
        if (!bytes)
            return false;
        out.append(bytes->constData(), std::size_t(bytes->size()));
        return true;
    }
};

// Calls f(line) for the line of each row shown, row 0 first, telling
// progress how far it got; throws WorkCancelled once progress tells so.
template <class F>
bool forEachRowLine(const LineList& lines, const RowMap& rows, const QString& name,
                    WorkProgress& progress, F f) {
    LineReader reader(lines);
    for (int row = 0; row < rows.count(); ++row) {
        if (row % RowsPerStep == 0) {
            progress.checkCancelled();
            progress.reading(name, row, rows.count());
        }
        if (!f(reader.line(rows.line(row).value)))
            return false;
    }
    return true;
}

// Writes every row through encoding; false when some character has no code
// there, with nothing written.
template <class Encoding>
bool writeRows(const LineList& lines, const RowMap& rows, const QString& fileName,
               WorkProgress& progress, const Encoding& encoding, QByteArrayView byteOrderMark) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(fileName, file.errorString());
    Output out(file);
    out.append(byteOrderMark.data(), std::size_t(byteOrderMark.size()));
    static constexpr char Bar = '|';
    static constexpr char LineEnd[] = "\r\n";
    const QString name = QFileInfo(fileName).fileName();
    const bool complete = forEachRowLine(lines, rows, name, progress, [&](LineText line) {
        const EventSplit s = locateEventFields(line);
        const bool barFound = s.descriptionStart > s.typeStart;
        const qsizetype end = s.descriptionStart + s.descriptionLength;
        // Most lines already read Time "|" Type "|" Description.
        if (s.timeLength == TimeLength && line.size() > TimeLength && line.at(TimeLength) == u'|' &&
            barFound) {
            if (!encoding.put({line, 0, end}, out))
                return false;
        } else {
            if (!encoding.put({line, 0, s.timeLength}, out))
                return false;
            encoding.ascii(&Bar, 1, out);
            if (!encoding.put({line, s.typeStart, s.typeLength}, out))
                return false;
            encoding.ascii(&Bar, 1, out);
            if (!encoding.put({line, s.descriptionStart, s.descriptionLength}, out))
                return false;
        }
        encoding.ascii(LineEnd, 2, out);
        return true;
    });
    if (!complete)
        return false; // the temporary file goes with file
    out.flush();
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            streamWriteError(file);
        cannotCreate(fileName, file.errorString());
    }
    return true;
}

} // namespace

void exportEvents(const LineList& lines, const RowMap& rows, const QString& fileName,
                  WorkProgress& progress) {
    static constexpr char Utf8Mark[] = "\xEF\xBB\xBF";
    static constexpr char Utf16Mark[] = "\xFF\xFE";
    const QByteArrayView utf8Mark(Utf8Mark, 3);
    const auto write = [&](const auto& encoding, QByteArrayView mark) {
        return writeRows(lines, rows, fileName, progress, encoding, mark);
    };
    bool fits;
    if (AnsiCodePage::isUtf8())
        fits = write(Utf8Bytes{}, utf8Mark);
    else if (const ByteTable* codePage = AnsiCodePage::singleByteTable())
        fits = write(AnsiBytes(*codePage), {});
    else
        fits = write(SystemBytes{}, {});
    // Some character shown has no byte in the code page: UTF-8 holds it, and
    // UTF-16 what UTF-8 cannot.
    if (!fits && !AnsiCodePage::isUtf8())
        fits = write(Utf8Bytes{}, utf8Mark);
    if (!fits)
        write(Utf16Bytes{}, QByteArrayView(Utf16Mark, 2));
}
