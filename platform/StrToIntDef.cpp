/*
 * Parses in one pass from left to right: blanks, sign, base prefix, then digits gathered in a
 * 64-bit value that is checked against a limit after each one. The sign is applied last, on the
 * unsigned 32-bit pattern.
 */
#include "platform/StrToIntDef.h"

#include <cstdint>
#include <limits>

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

int StrToIntDef(QStringView S, int Default) {
    qsizetype i = 0;
    while (i < S.size() && S[i] == u' ')
        ++i;

    bool negative = false;
    if (i < S.size() && (S[i] == u'-' || S[i] == u'+'))
        negative = S[i++] == u'-';

    bool hex = false;
    if (i < S.size() && (S[i] == u'$' || S[i] == u'x' || S[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < S.size() && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    // Nothing follows the sign or prefix, as in "", "-" or "0x".
    if (i == S.size())
        return Default;

    // Hexadecimal digits give a 32-bit pattern, so "$FFFFFFFF" is -1; decimal
    // digits must fit the signed range.
    const std::uint64_t limit =
        hex ? 0xFFFFFFFFu
            : std::uint64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    const int base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (; i < S.size(); ++i) {
        const int digit = hexDigit(S[i]);
        if (digit < 0 || digit >= base)
            return Default;
        // value is at most 0xFFFFFFFF before this step, so times 16 plus 15 cannot overflow 64
        // bits.
        value = value * base + std::uint64_t(digit);
        if (value > limit)
            return Default;
    }

    const auto bits = std::uint32_t(value);
    // Negating unsigned keeps the lowest number in reach: "-2147483648" gives bits 0x80000000, and
    // 0 minus that is the same pattern, the smallest int.
    return negative ? int(std::uint32_t(0) - bits) : int(bits);
}
