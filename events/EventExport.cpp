#include "events/EventExport.h"

#include "events/EventLine.h"
#include "events/RowRuns.h"
#include "events/WorkSplit.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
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

// Rows of one piece of work: encoded by one thread, written in one go.
constexpr int RowsPerRun = 1 << 15;
// Runs encoded ahead of the one the file waits for, at most, per thread.
constexpr std::size_t RunsAheadPerThread = 3;

// The bytes of one run of rows, as the file will hold them.
class Output {
public:
    // Units of a piece converted per step: at most 4 bytes each fit the buffer.
    static constexpr std::size_t Step = 64 * 1024;

    // Room for n more bytes; commit() says how many were used.
    char* reserve(std::size_t n) {
        if (n > capacity_ - used_)
            grow(used_ + n);
        return bytes_.get() + used_;
    }
    void commit(std::size_t n) { used_ += n; }
    void append(const char* p, std::size_t n) {
        if (n == 0)
            return;
        std::memcpy(reserve(n), p, n);
        commit(n);
    }

    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return used_; }
    void clear() { used_ = 0; }

private:
    void grow(std::size_t atLeast) {
        const std::size_t capacity = std::max({atLeast, 2 * capacity_, std::size_t(1) << 20});
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        if (used_ > 0)
            std::memcpy(larger.get(), bytes_.get(), used_);
        bytes_ = std::move(larger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Hands the file its bytes and asks the disk to start on them.
class FileWriter {
public:
    explicit FileWriter(QSaveFile& file)
        : file_(file) {}

    void write(const char* p, std::size_t n) {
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

private:
    QSaveFile& file_;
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
    Utf8Bytes()
        : codePage_(AnsiCodePage::singleByteTable())
        , codePageKeepsAscii_(keepsAscii(codePage_)) {}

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

    bool put(const std::uint8_t* p, std::size_t n, const ByteTable* table, Output& out) const {
        const bool asciiAsIs =
            !table || (table == codePage_ ? codePageKeepsAscii_ : keepsAscii(table));
        for (std::size_t done = 0; done < n;) {
            const std::size_t k = std::min(n - done, Output::Step);
            char* begin = out.reserve(3 * k);
            char* d = begin;
            for (std::size_t i = done; i < done + k;) {
                // ASCII is its own UTF-8: eight such bytes are copied as they are.
                std::uint64_t eight;
                if (asciiAsIs && i + 8 <= done + k &&
                    (std::memcpy(&eight, p + i, 8), !(eight & 0x8080808080808080ull))) {
                    std::memcpy(d, &eight, 8);
                    d += 8;
                    i += 8;
                    continue;
                }
                d = unit(d, table ? (*table)[p[i]] : char16_t(p[i]));
                ++i;
            }
            out.commit(std::size_t(d - begin));
            done += k;
        }
        return true;
    }

    static bool put(const char16_t* p, std::size_t n, const ByteTable*, Output& out) {
        for (std::size_t i = 0; i < n;) {
            const std::size_t stop = std::min(n, i + Output::Step);
            char* begin = out.reserve(4 * (stop - i) + 4);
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

    const ByteTable* codePage_;
    bool codePageKeepsAscii_;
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

// Appends the row's line as Time "|" Type "|" Description and CR LF; false
// when some character has no code in encoding.
template <class Encoding> bool putRow(LineText line, const Encoding& encoding, Output& out) {
    static constexpr char Bar = '|';
    static constexpr char LineEnd[] = "\r\n";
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
}

// Encodes the rows in runs on the pool's threads and writes the runs to the
// file in their order, each by whichever thread finds it next and ready. A
// run waits before it starts while too many are ahead of the file, so memory
// stays a few runs whatever the disk's pace.
template <class Encoding> class RunWriter {
public:
    RunWriter(const LineList& lines, const RowMap& rows, const Encoding& encoding, FileWriter& file,
              const QString& name, WorkProgress& progress)
        : rows_(rows)
        , encoding_(encoding)
        , file_(file)
        , name_(name)
        , progress_(progress)
        , runs_(rowRuns(lines, rows, 0, rows.count(), RowsPerRun))
        , done_(runs_.size()) {}

    // False when some character has no code in encoding; throws
    // WorkCancelled, and PlatformError when a file cannot be read or written.
    bool run() {
        const int threads = WorkSplit{}.threadCount();
        ahead_ = RunsAheadPerThread * std::size_t(threads);
        WorkPool::runShared(runs_.size(), threads, [&](std::size_t i) {
            try {
                take(i);
            } catch (...) {
                stop(false);
                throw;
            }
        });
        return !unfit_;
    }

private:
    void take(std::size_t i) {
        std::unique_ptr<Output> out;
        {
            std::unique_lock<std::mutex> hold(lock_);
            // The run the file waits for never waits here.
            room_.wait(hold, [&] { return stopped_ || i < next_ + ahead_; });
            if (stopped_)
                return;
            if (spare_.empty()) {
                out = std::make_unique<Output>();
            } else {
                out = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        progress_.checkCancelled();
        if (!encode(runs_[i], *out)) {
            stop(true);
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(lock_);
            done_[i] = std::move(out);
            if (writing_)
                return;
            writing_ = true;
        }
        writeReady();
    }

    bool encode(const RowRun& inChunk, Output& out) const {
        const RowRunText text = readRun(rows_, inChunk);
        const RowRun& run = text.run;
        for (int row = run.firstRow; row < run.endRow; ++row)
            if (!putRow(run.chunk->line(rows_.line(row).value - run.lineBase), encoding_, out))
                return false;
        return true;
    }

    void writeReady() {
        for (;;) {
            std::unique_ptr<Output> out;
            std::size_t k;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                if (stopped_ || next_ == done_.size() || !done_[next_]) {
                    writing_ = false;
                    return;
                }
                k = next_;
                out = std::move(done_[k]);
            }
            progress_.reading(name_, runs_[k].firstRow, rows_.count());
            file_.write(out->data(), out->size());
            out->clear();
            const std::lock_guard<std::mutex> hold(lock_);
            spare_.push_back(std::move(out));
            next_ = k + 1;
            room_.notify_all();
        }
    }

    void stop(bool unfit) {
        const std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
        unfit_ |= unfit;
        room_.notify_all();
    }

    const RowMap& rows_;
    const Encoding& encoding_;
    FileWriter& file_;
    const QString& name_;
    WorkProgress& progress_;
    const std::vector<RowRun> runs_;
    std::size_t ahead_ = 0;

    std::mutex lock_;
    std::condition_variable room_;
    std::vector<std::unique_ptr<Output>> done_; // encoded, not yet written
    std::vector<std::unique_ptr<Output>> spare_;
    std::size_t next_ = 0; // the run the file waits for
    bool writing_ = false;
    bool stopped_ = false;
    bool unfit_ = false;
};

// Writes every row through encoding; false when some character has no code
// there, with nothing written.
template <class Encoding>
bool writeRows(const LineList& lines, const RowMap& rows, const QString& fileName,
               WorkProgress& progress, const Encoding& encoding, QByteArrayView byteOrderMark) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(fileName, file.errorString());
    FileWriter out(file);
    out.write(byteOrderMark.data(), std::size_t(byteOrderMark.size()));
    const QString name = QFileInfo(fileName).fileName();
    if (!RunWriter<Encoding>(lines, rows, encoding, out, name, progress).run())
        return false; // the temporary file goes with file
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
