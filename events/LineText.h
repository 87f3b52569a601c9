#pragma once

#include "platform/ByteTable.h"

#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

// A read-only view of one line of text, held in one of three forms:
// - bytes, one per code unit: Latin-1 (byte b is code unit b) unless a byte
//   table says otherwise. An ANSI log keeps its bytes and reads them through
//   the code page's table. The table always maps the ASCII bytes to
//   themselves and never two bytes to one code unit.
// - UTF-16 code units: a line given as a string (SplitEventLine of a
//   QString); no chunk stores this form.
// - a line with characters no byte stands for: one byte per code unit, the
//   unit itself where it is ASCII and Placeholder where it is not, beside the
//   non-ASCII units in order. Whatever looks only for ASCII reads the bytes
//   as they are; the rest reads the units this form gives back.
class LineText {
public:
    // Stands for a non-ASCII unit: no ASCII text or bound matches it, and it
    // orders after every ASCII unit, as the unit it stands for does.
    static constexpr std::uint8_t Placeholder = 0x80;

    LineText() = default;
    LineText(const std::uint8_t* bytes, qsizetype size, const ByteTable* table = nullptr)
        : bytes_(bytes)
        , table_(table)
        , size_(size) {}
    LineText(const char16_t* utf16, qsizetype size)
        : utf16_(utf16)
        , size_(size) {}
    // The third form: ascii holds size bytes, nonAscii the units of its
    // placeholders.
    static LineText withNonAscii(const std::uint8_t* ascii, qsizetype size,
                                 const char16_t* nonAscii) {
        LineText text(ascii, size);
        text.nonAscii_ = nonAscii;
        return text;
    }

    // A line read again from a file holds the text it was read into.
    LineText held(std::shared_ptr<const void> holder) && {
        holder_ = std::move(holder);
        return std::move(*this);
    }

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // Whether the line is held as bytes read through byteTable().
    bool isBytes() const { return utf16_ == nullptr && nonAscii_ == nullptr; }
    // Null for UTF-16 text and for Latin-1 bytes.
    const ByteTable* byteTable() const { return table_; }
    char16_t at(qsizetype i) const {
        if (utf16_)
            return utf16_[i];
        if (nonAscii_)
            return bytes_[i] < 0x80 ? char16_t(bytes_[i]) : nonAscii_[placeholdersBefore(i)];
        return table_ ? (*table_)[bytes_[i]] : char16_t(bytes_[i]);
    }

    // Calls f with the line as std::span<const uint8_t> (bytes, to be read
    // through byteTable() when it is set) or std::span<const char16_t>. A
    // line of the third form is written out as UTF-16 for the call.
    template <class F> decltype(auto) visit(F&& f) const {
        if (utf16_)
            return f(std::span<const char16_t>(utf16_, std::size_t(size_)));
        if (nonAscii_) {
            char16_t local[512];
            std::unique_ptr<char16_t[]> heap;
            char16_t* units =
                size_ <= 512
                    ? local
                    : (heap = std::make_unique_for_overwrite<char16_t[]>(std::size_t(size_))).get();
            writeUnits(units);
            return f(std::span<const char16_t>(units, std::size_t(size_)));
        }
        return f(std::span<const std::uint8_t>(bytes_, std::size_t(size_)));
    }

    LineText mid(qsizetype pos, qsizetype length) const {
        LineText part = *this;
        if (utf16_) {
            part.utf16_ += pos;
        } else {
            if (nonAscii_)
                part.nonAscii_ += placeholdersBefore(pos);
            part.bytes_ += pos;
        }
        part.size_ = length;
        return part;
    }

    QString toString() const {
        if (utf16_)
            return QString(reinterpret_cast<const QChar*>(utf16_), size_);
        if (!table_ && !nonAscii_)
            return QString::fromLatin1(reinterpret_cast<const char*>(bytes_), size_);
        QString text(size_, Qt::Uninitialized);
        writeUnits(reinterpret_cast<char16_t*>(text.data()));
        return text;
    }

private:
    // How many placeholders the bytes before i hold.
    qsizetype placeholdersBefore(qsizetype i) const {
        qsizetype n = 0;
        qsizetype k = 0;
        for (std::uint64_t eight; k + 8 <= i; k += 8) {
            std::memcpy(&eight, bytes_ + k, 8);
            n += std::popcount(eight & 0x8080808080808080ull);
        }
        for (; k < i; ++k)
            n += bytes_[k] >> 7;
        return n;
    }

    // Writes the line's size() code units to out.
    void writeUnits(char16_t* out) const;

    const std::uint8_t* bytes_ = nullptr;
    const ByteTable* table_ = nullptr;
    const char16_t* utf16_ = nullptr;
    const char16_t* nonAscii_ = nullptr;
    qsizetype size_ = 0;
    std::shared_ptr<const void> holder_;
};
