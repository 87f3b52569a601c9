/*
 * Compares, searches, folds, tests and splits text one UTF-16 code unit at a time, so a surrogate
 * pair counts as two units. The functions share no state, and the strings they return are copies
 * that don't depend on the view passed in.
 */
#include "events/TextOperations.h"

#include <algorithm>

int compareOrdinal(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool containsText(QStringView haystack, QStringView needle) {
    // std::search reports an empty needle at the start of the haystack, which would count as found
    // in any text that isn't empty.
    if (needle.isEmpty())
        return false;
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

QString asciiLower(QStringView text) {
    QString lowered = text.toString();
    for (QChar& c : lowered)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return lowered;
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isBlank(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

QStringList splitMemoLines(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.first(nul);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // After a closing break start equals the size, so "a\n" gives one line.
    if (start < text.size())
        lines.append(text.sliced(start).toString());
    return lines;
}
