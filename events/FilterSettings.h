#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

// The five filter settings, held by the main window, edited in a copy by the
// filter dialog and read by the filter. They start with the values the
// dialog's controls have when it is created; StoreSettings replaces all five
// from the controls' values.
class FilterSettings {
public:
    static constexpr int TypeCount = 13;
    // The token each type box adds to TypeList, in the order of the boxes.
    static constexpr std::array<QStringView, TypeCount> TypeTokens{
        u"Account", u"API",       u"Audit",       u"Connect",  u"File",   u"Listing", u"Login",
        u"Logout",  u"RakeHouse", u"AdminRemote", u"Resource", u"System", u"Table"};

    QString StartTime = QStringLiteral("0000-00-00 00:00:00");
    QString EndTime = QStringLiteral("9999-99-99 99:99:99");
    // The tokens of the checked boxes run together; empty means no type test.
    QString TypeList = allTypes();
    QStringList IncludeList;
    QStringList ExcludeList;

    // startTime and endTime are the texts of the two time edits, typeChecked
    // the states of the type boxes in the order of TypeTokens, includeText and
    // excludeText the whole texts of the two memos.
    void StoreSettings(const QString& startTime, const QString& endTime,
                       const std::array<bool, TypeCount>& typeChecked, QStringView includeText,
                       QStringView excludeText);

    static QString allTypes();
};
