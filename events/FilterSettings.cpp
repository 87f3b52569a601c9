/*
 * Turns the values of the filter dialog's controls into the settings the filter reads, leaving
 * blank memo lines out of the include and exclude lists.
 */
#include "events/FilterSettings.h"

#include "events/TextOperations.h"

namespace {

QStringList nonBlankLines(QStringView text) {
    QStringList lines = splitMemoLines(text);
    // Runs from the end because removeAt moves the later lines down, and a forward walk would step
    // over one.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (isBlank(lines[i]))
            lines.removeAt(i);
    return lines;
}

} // namespace

void FilterSettings::StoreSettings(const QString& startTime, const QString& endTime,
                                   const std::array<bool, TypeCount>& typeChecked,
                                   QStringView includeText, QStringView excludeText) {
    StartTime = startTime;
    EndTime = endTime;
    // Cleared first since tokens are only added: Account and File checked give "AccountFile".
    TypeList.clear();
    for (int i = 0; i < TypeCount; ++i)
        if (typeChecked[std::size_t(i)])
            TypeList += TypeTokens[std::size_t(i)];
    IncludeList = nonBlankLines(includeText);
    ExcludeList = nonBlankLines(excludeText);
}

QString FilterSettings::allTypes() {
    QString types;
    for (QStringView token : TypeTokens)
        types += token;
    return types;
}
