#include "sources/ResponseValues.h"

namespace {

char16_t foldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool hasName(const LineText& line, QStringView name) {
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
