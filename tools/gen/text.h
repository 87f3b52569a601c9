/*
 * Appends text and formatted numbers to one fixed buffer held inside the object, with n_ as both
 * the length and the next write position. The appenders return the object, so calls chain, and the
 * richer formats are built from num().
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace gen {

// Fixed-capacity line builder in Windows-1252 bytes. Heap-free appends keep the
// generator fast; the capacity is well above the longest line the generator writes.
class Text {
public:
    static constexpr std::size_t capacity = 64 * 1024;

    void clear() { n_ = 0; }
    std::size_t size() const { return n_; }
    std::string_view view() const { return {buf_.data(), n_}; }
    char& operator[](std::size_t i) { return buf_[i]; }
    // Only ever shortens: an n beyond the current length changes nothing.
    void truncate(std::size_t n) { n_ = n < n_ ? n : n_; }

    Text& operator<<(std::string_view s) {
        std::memcpy(buf_.data() + n_, s.data(), s.size());
        n_ += s.size();
        return *this;
    }
    Text& operator<<(char c) {
        buf_[n_++] = c;
        return *this;
    }

    Text& num(std::uint64_t v) {
        // The largest 64-bit value has 20 digits. They come out lowest first, so they are stored
        // here and copied in reverse.
        char tmp[20];
        int i = 0;
        // The test comes last so that 0 still writes one digit.
        do {
            tmp[i++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (i)
            buf_[n_++] = tmp[--i];
        return *this;
    }

    // Zero-padded to at least `width` digits.
    Text& num(std::uint64_t v, int width) {
        // Starts at 1 because 0 prints as one digit. With width 2, 7 gives "07" and 123 stays
        // "123".
        int digits = 1;
        for (std::uint64_t t = v; t >= 10; t /= 10)
            ++digits;
        for (; digits < width; ++digits)
            buf_[n_++] = '0';
        return num(v);
    }

    // 1234567 -> "1,234,567"
    Text& grouped(std::uint64_t v) {
        if (v < 1000)
            return num(v);
        // Recursion writes the leading groups first. The last group is padded, so 1005 gives
        // "1,005" and not "1,5".
        grouped(v / 1000);
        buf_[n_++] = ',';
        return num(v % 1000, 3);
    }

    // Cents as "1,250.00".
    Text& money(std::uint64_t cents) {
        grouped(cents / 100);
        buf_[n_++] = '.';
        return num(cents % 100, 2);
    }

    // Blinds as "2/4" for whole units, "0.05/0.10" otherwise.
    Text& stakes(std::uint32_t smallCents, std::uint32_t bigCents) {
        // Both amounts must be whole, so 50 and 100 give "0.50/1.00" and never a mixed form.
        if (smallCents % 100 == 0 && bigCents % 100 == 0) {
            num(smallCents / 100) << '/';
            return num(bigCents / 100);
        }
        money(smallCents) << '/';
        return money(bigCents);
    }

    // Seconds as "01:23:45".
    Text& duration(std::uint32_t seconds) {
        // Hours do not wrap at 24: 360000 seconds give "100:00:00".
        num(seconds / 3600, 2) << ':';
        num(seconds / 60 % 60, 2) << ':';
        return num(seconds % 60, 2);
    }

    Text& hex(std::uint64_t v, int digits) {
        static constexpr char xd[] = "0123456789ABCDEF";
        // Writes exactly `digits` digits, highest first; higher bits are dropped, so 0x1AB with 2
        // digits gives "AB".
        for (int i = digits - 1; i >= 0; --i)
            buf_[n_++] = xd[(v >> (4 * i)) & 15];
        return *this;
    }

    Text& ip(std::uint32_t a) {
        num(a >> 24) << '.';
        num((a >> 16) & 255) << '.';
        num((a >> 8) & 255) << '.';
        return num(a & 255);
    }

    // Tenths as "6.2".
    Text& tenths(std::uint64_t v) {
        num(v / 10) << '.';
        return num(v % 10);
    }

private:
    std::array<char, capacity> buf_;
    std::size_t n_ = 0;
};

} // namespace gen
