// A stored integer or Boolean text to its value, against a reference that
// parses the same grammar another way.
#include "FuzzCheck.h"
#include "platform/StrToIntDef.h"

#include <QString>
#include <charconv>
#include <optional>
#include <string>

namespace {

// Works on the raw bytes with from_chars and returns nullopt for refused text, so the caller can
// apply whichever default it is testing.
std::optional<int> reference(const std::string& s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    int base = 10;
    // After a lone sign i equals s.size(), which compare and substr still accept; then no prefix
    // matches and digits comes out empty.
    if (s.compare(i, 1, "$") == 0 || s.compare(i, 1, "x") == 0 || s.compare(i, 1, "X") == 0) {
        base = 16;
        i += 1;
    } else if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    }
    const std::string digits = s.substr(i);
    // Refuses a bare sign or prefix such as "$" or "0x", and a blank or second sign after the
    // first, as in "- 5".
    if (digits.empty() || digits.find_first_of("+- ") != std::string::npos)
        return std::nullopt;
    unsigned long long value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (base == 16) {
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
        // Hex digits are a 32-bit pattern: "$FFFFFFFF" gives -1, and "-$10" gives 0 - 16 =
        // 0xFFFFFFF0, which is -16.
        const auto bits = std::uint32_t(value);
        return negative ? int(std::uint32_t(0) - bits) : int(bits);
    }
    const long long signedValue = negative ? -(long long)value : (long long)value;
    if (value > 2147483648ull || signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return int(signedValue);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Latin-1 makes one code unit of each byte, so both parsers see the same characters.
    const QString text = QString::fromLatin1(bytes.data(), qsizetype(size));
    const std::optional<int> expected = reference(bytes);
    // Two defaults, because with 7 alone a refusal could not be told from text wrongly read as 7.
    FUZZ_CHECK(StrToIntDef(text, 7) == expected.value_or(7));
    FUZZ_CHECK(StrToIntDef(text, -7) == expected.value_or(-7));
    // A Boolean is an integer that is not 0.
    const bool asBool = StrToIntDef(text, 1) != 0;
    FUZZ_CHECK(asBool == (expected ? *expected != 0 : true));
    return 0;
}
