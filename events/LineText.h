#pragma once

#include "platform/ByteTable.h"

#include <QString>
#include <cstdint>
#include <span>

// A read-only view of one line of text, held either as bytes, one per code
// unit, or as UTF-16 code units. Bytes are Latin-1 (byte b is code unit b)
// unless a byte table says otherwise: an ANSI log keeps its bytes and reads
// them through the code page's table. The table always maps the ASCII bytes to
// themselves and never two bytes to one code unit.
class LineText {
public:
    LineText() = default;
    LineText(const std::uint8_t* bytes, qsizetype size, const ByteTable* table = nullptr)
        : bytes_(bytes)
        , table_(table)
        , size_(size) {}
    LineText(const char16_t* utf16, qsizetype size)
        : utf16_(utf16)
        , size_(size) {}

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    bool isBytes() const { return utf16_ == nullptr; }
    // Null for UTF-16 text and for Latin-1 bytes.
    const ByteTable* byteTable() const { return table_; }
    char16_t at(qsizetype i) const {
        if (utf16_)
            return utf16_[i];
        return table_ ? (*table_)[bytes_[i]] : char16_t(bytes_[i]);
    }

    // Calls f with the line as std::span<const uint8_t> (bytes, to be read
    // through byteTable() when it is set) or std::span<const char16_t>.
    template <class F> decltype(auto) visit(F&& f) const {
        if (utf16_)
            return f(std::span<const char16_t>(utf16_, std::size_t(size_)));
        return f(std::span<const std::uint8_t>(bytes_, std::size_t(size_)));
    }

    LineText mid(qsizetype pos, qsizetype length) const {
        return utf16_ ? LineText(utf16_ + pos, length) : LineText(bytes_ + pos, length, table_);
    }

    QString toString() const {
        if (utf16_)
            return QString(reinterpret_cast<const QChar*>(utf16_), size_);
        if (!table_)
            return QString::fromLatin1(reinterpret_cast<const char*>(bytes_), size_);
        QString text(size_, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < size_; ++i)
            out[i] = (*table_)[bytes_[i]];
        return text;
    }

private:
    const std::uint8_t* bytes_ = nullptr;
    const ByteTable* table_ = nullptr;
    const char16_t* utf16_ = nullptr;
    qsizetype size_ = 0;
};
