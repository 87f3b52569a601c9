#pragma once

#include <QString>
#include <cstdint>
#include <span>

// A read-only view of one line of text, held either as Latin-1 bytes (every
// code unit at most U+00FF, one byte each) or as UTF-16 code units. Both hold
// the same sequence of code units; only the storage differs.
class LineText {
public:
    LineText() = default;
    LineText(const std::uint8_t* latin1, qsizetype size) : latin1_(latin1), size_(size) {}
    LineText(const char16_t* utf16, qsizetype size) : utf16_(utf16), size_(size) {}

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    bool isLatin1() const { return utf16_ == nullptr; }
    char16_t at(qsizetype i) const { return utf16_ ? utf16_[i] : char16_t(latin1_[i]); }

    // Calls f with the line as std::span<const uint8_t> or std::span<const char16_t>.
    template <class F> decltype(auto) visit(F&& f) const {
        if (utf16_)
            return f(std::span<const char16_t>(utf16_, std::size_t(size_)));
        return f(std::span<const std::uint8_t>(latin1_, std::size_t(size_)));
    }

    LineText mid(qsizetype pos, qsizetype length) const {
        return utf16_ ? LineText(utf16_ + pos, length) : LineText(latin1_ + pos, length);
    }

    QString toString() const {
        if (utf16_)
            return QString(reinterpret_cast<const QChar*>(utf16_), size_);
        return QString::fromLatin1(reinterpret_cast<const char*>(latin1_), size_);
    }

private:
    const std::uint8_t* latin1_ = nullptr;
    const char16_t* utf16_ = nullptr;
    qsizetype size_ = 0;
};
