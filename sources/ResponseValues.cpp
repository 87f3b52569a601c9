/*
 * Looks up values in "name=value" lines, ignoring case for ASCII letters only. The single lookup
 * stops at its first match. The numbered one reads the number out of each line and uses it as a
 * slot, so the lines may come in any order and one pass serves all numbers.
 */
#include "sources/ResponseValues.h"

namespace {

char16_t foldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool hasName(const LineText& line, QStringView name) {
    // The length is checked first, so that reading up to name.size() stays inside the line.
    if (line.size() <= name.size() || line.at(name.size()) != u'=')
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (foldAscii(line.at(i)) != foldAscii(name[i].unicode()))
            return false;
    return true;
}

} // namespace

QString responseValue(const LineList& lines, QStringView name) {
    // The first "=" of a matching line is the one right after the name; a
    // name holding "=" can never match.
    if (name.contains(QLatin1Char('=')))
        return {};
    for (int i = 0; i < lines.count(); ++i) {
        const LineText line = lines.line(i);
        if (hasName(line, name))
            return line.mid(name.size() + 1, line.size() - name.size() - 1).toString();
    }
    return {};
}

std::vector<QString> numberedValues(const LineList& lines, QStringView prefix, int count) {
    std::vector<QString> values(std::size_t(std::max(count, 0)));
    std::vector<bool> found(values.size());
    if (prefix.contains(QLatin1Char('=')))
        return values;
    for (int i = 0; i < lines.count(); ++i) {
        const LineText line = lines.line(i);
        qsizetype equals = prefix.size();
        if (line.size() <= equals)
            continue;
        bool matches = true;
        for (qsizetype k = 0; k < prefix.size() && matches; ++k)
            matches = foldAscii(line.at(k)) == foldAscii(prefix[k].unicode());
        // The number as it is written for n: decimal digits, no leading zero.
        qint64 n = 0;
        // Stopping once n passes count keeps long digit runs from overflowing: with count 12,
        // "123=" ends at 123 and is refused below.
        while (matches && equals < line.size() && line.at(equals) >= u'0' &&
               line.at(equals) <= u'9' && n <= count) {
            // n is still 0 after a digit, as at the 1 of "01".
            if (n == 0 && equals > prefix.size())
                matches = false; // a leading zero
            n = n * 10 + (line.at(equals) - u'0');
            ++equals;
        }
        if (!matches || n < 1 || n > count || equals >= line.size() || line.at(equals) != u'=')
            continue;
        const std::size_t slot = std::size_t(n - 1);
        // The first line of a number wins even when its value is empty, which values alone could
        // not tell.
        if (found[slot])
            continue;
        found[slot] = true;
        values[slot] = line.mid(equals + 1, line.size() - equals - 1).toString();
    }
    return values;
}
