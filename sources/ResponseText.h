#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"
#include "platform/ByteTable.h"
#include "platform/ScratchFile.h"
#include "sources/FetchedText.h"
#include "sources/HttpClient.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>
#include <memory>
#include <optional>

// Turns an HTTP response body into lines. The characters come from the
// charset of the Content-Type; without one, from a charset named inside an
// HTML or XML body; else a text type reads as ISO-8859-1 (an XML one as
// us-ascii) and any other type byte for byte. An unknown charset also falls
// back to byte for byte. Lines end at CR LF, CR or LF; NULs are dropped.
// A charset of one byte per character is cut in place: body becomes the
// lines' storage, one byte per character.
LineList responseLines(QByteArrayView contentType, BigBuffer body);
LineList responseLines(QByteArrayView contentType, QByteArrayView body);

// The same lines from a body taken as it arrives, whose text is kept in
// scratch instead of memory (see FetchedText.h). A body of a charset with a
// byte table goes there as it comes, past the first bytes that tell the
// charset; one that must be decoded is gathered first.
class StoredResponse : public HttpBodySink {
public:
    // scratch is made when the first text needs it. blockBytes: as for
    // FetchedTextWriter.
    explicit StoredResponse(std::shared_ptr<ScratchFile>& scratch,
                            std::size_t blockBytes = FetchedBlockBytes);
    ~StoredResponse() override;

    void start(QByteArrayView contentType) override;
    // Throws PlatformError when scratch cannot be made or take the text.
    void take(const char* bytes, std::size_t n) override;

    // Bytes of the body taken.
    qint64 size() const { return size_; }
    // The lines of the whole body; contentType is the answer's, for a body
    // that never started. Throws as take() does.
    LineList lines(QByteArrayView contentType);

private:
    void open();

    std::shared_ptr<ScratchFile>& scratch_;
    std::size_t blockBytes_;
    bool started_ = false;
    QByteArray contentType_;
    QByteArray head_; // until it tells the charset, or the whole body to decode
    std::unique_ptr<FetchedTextWriter> writer_;
    std::optional<QStringDecoder> decoder_;
    qint64 size_ = 0;
};

// The charset responseLines decodes with; empty for byte for byte.
QByteArray responseCharset(QByteArrayView contentType, QByteArrayView body);

// The code unit of every byte in charset, as the system's converter decodes
// it, when each byte alone is one character of its own and ASCII stays
// ASCII; nothing otherwise. Null stands for Latin-1. The same charset always
// gives the same table, which lives as long as the process.
std::optional<const ByteTable*> charsetByteTable(QByteArrayView charset);
