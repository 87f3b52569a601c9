#include "sources/ResponseText.h"

#include "platform/AnsiCodePage.h"
#include "sources/LineCutter.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

QByteArrayView unquoted(QByteArrayView value) {
    value = trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

QByteArray lower(QByteArrayView text) {
    return text.toByteArray().toLower();
}

// The value after "name=" in text, up to a quote, space, ";", "/" or ">".
QByteArray valueAfter(QByteArrayView text, QByteArrayView name) {
    const QByteArray folded = lower(text);
    qsizetype at = folded.indexOf(name);
    if (at < 0)
        return {};
    at += name.size();
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '=')
        return {};
    ++at;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    char quote = 0;
    if (at < text.size() && (text[at] == '"' || text[at] == '\''))
        quote = text[at++];
    qsizetype end = at;
    while (end < text.size()) {
        const char c = text[end];
        if (quote ? c == quote
                  : (isSpace(c) || c == ';' || c == '"' || c == '\'' || c == '/' || c == '>'))
            break;
        ++end;
    }
    return text.sliced(at, end - at).toByteArray();
}

// The charset named by a meta element near the start of an HTML document.
QByteArray htmlCharset(QByteArrayView body) {
    const QByteArrayView head = body.first(std::min<qsizetype>(body.size(), 1024));
    const QByteArray folded = lower(head);
    for (qsizetype at = folded.indexOf("<meta"); at >= 0; at = folded.indexOf("<meta", at + 5)) {
        const qsizetype end = folded.indexOf('>', at);
        const QByteArrayView tag = head.sliced(at, (end < 0 ? head.size() : end) - at);
        // Covers both <meta charset=...> and the charset parameter inside
        // <meta http-equiv="Content-Type" content="text/html; charset=...">.
        const QByteArray charset = valueAfter(tag, "charset");
        if (!charset.isEmpty())
            return charset;
    }
    return {};
}

// The encoding named by the XML declaration that opens the document.
QByteArray xmlCharset(QByteArrayView body) {
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    if (end < 0)
        return {};
    return valueAfter(body.first(end), "encoding");
}

bool isLatin1(const ByteTable& table) {
    for (std::size_t b = 0; b < table.size(); ++b)
        if (table[b] != char16_t(b))
            return false;
    return true;
}

// Decodes each byte on its own with the system's converter. A table only
// when the cutter may work on the bytes themselves and no character can
// read differently from what the converter gives for the whole body: every
// byte is one code unit, ASCII (with CR, LF and NUL) stays itself, no two
// bytes read the same, and all bytes together read as the bytes one by one.
std::optional<ByteTable> decodeByteTable(const QByteArray& charset) {
    if (!QStringDecoder(charset.constData()).isValid())
        return std::nullopt;
    ByteTable table{};
    char all[256];
    for (int b = 0; b < 256; ++b) {
        all[b] = char(b);
        QStringDecoder decoder(charset.constData());
        const QString unit = decoder.decode(QByteArrayView(all + b, 1));
        if (unit.size() != 1 || (b < 0x80 && unit[0].unicode() != b))
            return std::nullopt;
        table[std::size_t(b)] = unit[0].unicode();
    }
    ByteTable sorted = table;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return std::nullopt;
    QStringDecoder decoder(charset.constData());
    const QString together = decoder.decode(QByteArrayView(all, 256));
    if (together.size() != 256 || std::memcmp(together.utf16(), table.data(), sizeof(table)) != 0)
        return std::nullopt;
    return table;
}

} // namespace

namespace {

// What a Content-Type says of the charset: the one it names, and the kind
// of document, which may name one inside.
struct TypeCharset {
    QByteArray named;
    bool html = false;
    bool xml = false;
    bool text = false;
};

TypeCharset typeCharset(QByteArrayView contentType) {
    TypeCharset result;
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type =
        lower(trimmed(semicolon < 0 ? contentType : contentType.first(semicolon)));
    if (semicolon >= 0) {
        const QList<QByteArray> params = contentType.sliced(semicolon + 1).toByteArray().split(';');
        for (const QByteArray& param : params) {
            const qsizetype eq = param.indexOf('=');
            if (eq >= 0 && lower(trimmed(QByteArrayView(param).first(eq))) == "charset") {
                const QByteArrayView charset = unquoted(QByteArrayView(param).sliced(eq + 1));
                if (!charset.isEmpty()) {
                    result.named = charset.toByteArray();
                    return result;
                }
            }
        }
    }
    result.html = type == "text/html" || type == "application/xhtml+xml";
    result.xml = type == "text/xml" || type == "application/xml" || type.endsWith("+xml");
    result.text = type.startsWith("text/");
    return result;
}

// Whether the first bytes of a body name the same charset as the whole:
// what an HTML document names stands in its first 1024 bytes, what an XML
// one names before the first "?>".
bool charsetKnownFrom(const TypeCharset& type, QByteArrayView head) {
    if (!type.named.isEmpty())
        return true;
    if (type.html && head.size() < 1024)
        return false;
    if (type.xml) {
        const QByteArrayView open = "<?xml";
        const QByteArrayView begun = head.first(std::min(head.size(), open.size()));
        if (open.startsWith(begun) && (begun.size() < open.size() || head.indexOf("?>") < 0))
            return false;
    }
    return true;
}

} // namespace

QByteArray responseCharset(QByteArrayView contentType, QByteArrayView body) {
    const TypeCharset type = typeCharset(contentType);
    if (!type.named.isEmpty())
        return type.named;
    QByteArray named;
    if (type.html)
        named = htmlCharset(body);
    if (named.isEmpty() && type.xml)
        named = xmlCharset(body);
    if (!named.isEmpty())
        return named;
    if (type.text)
        return type.xml ? QByteArray("us-ascii") : QByteArray("ISO-8859-1");
    return {};
}

std::optional<const ByteTable*> charsetByteTable(QByteArrayView charset) {
    // Tables are compared by address (a compiled filter keeps one per
    // table), so equal tables share one, the system's code page's included.
    static std::mutex mutex;
    static std::map<QByteArray, std::optional<const ByteTable*>> byName;
    static std::deque<ByteTable> tables;
    // The names come from servers: only so many are remembered.
    constexpr std::size_t MaxNames = 256;

    const QByteArray name = charset.toByteArray();
    const std::lock_guard lock(mutex);
    if (const auto known = byName.find(name); known != byName.end())
        return known->second;
    std::optional<const ByteTable*> result;
    if (const std::optional<ByteTable> table = decodeByteTable(name)) {
        const ByteTable* ansi = AnsiCodePage::singleByteTable();
        if (isLatin1(*table))
            result = nullptr;
        else if (ansi && *ansi == *table)
            result = ansi;
        else if (const auto same = std::find(tables.begin(), tables.end(), *table);
                 same != tables.end())
            result = &*same;
        else
            result = &tables.emplace_back(*table);
    }
    if (byName.size() < MaxNames)
        byName.emplace(name, result);
    return result;
}

namespace {

// The body's text as the line cutter takes it: its bytes where its charset
// has a byte table (or is unknown), else its characters decoded to UTF-16.
struct ResponseUnits {
    TextUnits units;
    BigBuffer buffer;
    std::size_t size; // in units
    const ByteTable* narrow;
};

ResponseUnits responseUnits(QByteArrayView contentType, BigBuffer body) {
    const std::size_t size = body.size();
    const QByteArrayView bytes(reinterpret_cast<const char*>(body.data()), qsizetype(size));
    const QByteArray charset = responseCharset(contentType, bytes);
    std::optional<const ByteTable*> table =
        charset.isEmpty() ? std::optional<const ByteTable*>(nullptr) : charsetByteTable(charset);
    if (!table) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            body = BigBuffer();
            const std::size_t units = std::size_t(text.size());
            BigBuffer storage(units * sizeof(char16_t));
            if (units)
                std::memcpy(storage.data(), text.utf16(), units * sizeof(char16_t));
            return {TextUnits::Utf16, std::move(storage), units, AnsiCodePage::singleByteTable()};
        }
        table = nullptr; // an unknown charset reads byte for byte
    }
    return {TextUnits::CodePage, std::move(body), size, *table};
}

} // namespace

LineList responseLines(QByteArrayView contentType, BigBuffer body) {
    ResponseUnits text = responseUnits(contentType, std::move(body));
    LineList lines;
    lines.appendChunk(cutChunk(text.units, std::move(text.buffer), 0, text.size, text.narrow));
    return lines;
}

StoredResponse::StoredResponse(std::shared_ptr<ScratchFile>& scratch, std::size_t blockBytes)
    : scratch_(scratch)
    , blockBytes_(blockBytes) {}

StoredResponse::~StoredResponse() = default;

void StoredResponse::start(QByteArrayView contentType) {
    // A body that starts again leaves what was written of the last unread.
    writer_.reset();
    decoder_.reset();
    head_.clear();
    size_ = 0;
    contentType_ = contentType.toByteArray();
    started_ = true;
}

void StoredResponse::take(const char* bytes, std::size_t n) {
    size_ += qint64(n);
    if (writer_ && !decoder_) {
        writer_->add(reinterpret_cast<const std::byte*>(bytes), n);
        return;
    }
    head_.append(bytes, qsizetype(n));
    if (!writer_ && charsetKnownFrom(typeCharset(contentType_), head_))
        open();
}

// Picks the units as responseLines() does, from the head taken so far. Bytes
// of a charset with a table go to scratch as they are; others are decoded
// whole at the end, as the system's converter reads a text cut in pieces
// otherwise where a piece ends inside an invalid sequence.
void StoredResponse::open() {
    const QByteArray charset = responseCharset(contentType_, head_);
    std::optional<const ByteTable*> table =
        charset.isEmpty() ? std::optional<const ByteTable*>(nullptr) : charsetByteTable(charset);
    if (!scratch_)
        scratch_ = std::make_shared<ScratchFile>();
    if (!table) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            decoder_.emplace(std::move(decoder));
            writer_ = std::make_unique<FetchedTextWriter>(
                scratch_, TextUnits::Utf16, AnsiCodePage::singleByteTable(), blockBytes_);
            return;
        }
        table = nullptr; // an unknown charset reads byte for byte
    }
    writer_ =
        std::make_unique<FetchedTextWriter>(scratch_, TextUnits::CodePage, *table, blockBytes_);
    const QByteArray head = std::move(head_);
    head_ = QByteArray();
    writer_->add(reinterpret_cast<const std::byte*>(head.constData()), std::size_t(head.size()));
}

LineList StoredResponse::lines(QByteArrayView contentType) {
    if (!started_)
        contentType_ = contentType.toByteArray();
    if (!writer_)
        open();
    if (decoder_) {
        QString text = decoder_->decode(head_);
        head_ = QByteArray();
        writer_->add(reinterpret_cast<const std::byte*>(text.utf16()),
                     std::size_t(text.size()) * sizeof(char16_t));
    }
    return writer_->finish();
}

LineList responseLines(QByteArrayView contentType, QByteArrayView body) {
    BigBuffer copy(std::size_t(body.size()));
    if (!body.isEmpty())
        std::memcpy(copy.data(), body.data(), std::size_t(body.size()));
    return responseLines(contentType, std::move(copy));
}
