// The text operations the filter is defined by, and the filter settings.
#include "events/FilterSettings.h"
#include "events/TextOperations.h"

#include <QTest>

// Pins down the text operations that the filter is defined by, then the settings object that
// stores what was entered. Most tests come in pairs: Qt Test runs the slot ending in _data first
// to fill a table, then runs its partner once per row, where QFETCH reads the columns by the names
// given to addColumn. The first half calls free functions that take text and return a result. The
// second half creates a fresh FilterSettings in each test and reads its fields after
// StoreSettings.
class FilterTextTest : public QObject {
    Q_OBJECT
private slots:
    void compareOrdinalByCodeUnit_data();
    void compareOrdinalByCodeUnit();
    void containsTextExactRun_data();
    void containsTextExactRun();
    void asciiLowerFoldsOnlyAToZ();
    void isBlankAtMostSpace_data();
    void isBlankAtMostSpace();
    void splitMemoLines_data();
    void splitMemoLines();

    void settingsAsCreated();
    void storeSettingsJoinsCheckedTokens_data();
    void storeSettingsJoinsCheckedTokens();
    void storeSettingsKeepsEntriesAsTyped();
    void storeSettingsReplacesAllFive();
};

void FilterTextTest::compareOrdinalByCodeUnit_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    QTest::newRow("equal") << "2026-11-03"
                           << "2026-11-03" << 0;
    QTest::newRow("both empty") << ""
                                << "" << 0;
    QTest::newRow("empty below anything") << ""
                                          << " " << -1;
    QTest::newRow("prefix below longer") << "2026-11-03"
                                         << "2026-11-03 00:00:00" << -1;
    // The strings part at index 6, where '2' is above '1', so the shorter text is the greater one.
    // Length counts only when one text is a prefix of the other.
    QTest::newRow("first difference decides") << "2026-12-01"
                                              << "2026-11-30 23" << 1;
    // A space is U+0020 and '0' is U+0030, so a date with unfilled places sorts below the same
    // date with digits there.
    QTest::newRow("space below digit") << "2026-  -  "
                                       << "2026-01-01" << -1;
    // 'a' is U+0061 and 'B' is U+0042. A comparison that ignores case or follows a locale would
    // give the opposite sign.
    QTest::newRow("small letter above capital") << "a"
                                                << "B" << 1;
    QTest::newRow("letter above 9999") << "A000"
                                       << "9999" << 1;
    // By code point U+10000 sorts above both; by code unit D800 is below.
    QTest::newRow("surrogate below U+FFFF")
        << QString::fromUtf16(u"\U00010000") << QString::fromUtf16(u"\uFFFF") << -1;
    QTest::newRow("surrogate below U+E000")
        << QString::fromUtf16(u"\U00010000") << QString::fromUtf16(u"\uE000") << -1;
    QTest::newRow("U+00E9 above z") << QString::fromUtf16(u"\u00E9") << "z" << 1;
}

void FilterTextTest::compareOrdinalByCodeUnit() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // Only the sign of the result is promised, so any positive or negative number is reduced to 1
    // or -1 before comparing.
    const auto signOf = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(signOf(compareOrdinal(a, b)), sign);
    // Swapping the arguments must mirror the sign, which checks each row in both directions.
    QCOMPARE(signOf(compareOrdinal(b, a)), -sign);
}

void FilterTextTest::containsTextExactRun_data() {
    QTest::addColumn<QString>("haystack");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("found");

    // An empty needle counts as not found. QString::contains would answer true here, so it is no
    // drop-in replacement.
    QTest::newRow("empty needle in text") << "abc"
                                          << "" << false;
    QTest::newRow("empty needle in empty text") << ""
                                                << "" << false;
    QTest::newRow("whole") << "Logout"
                           << "Logout" << true;
    // The hit spans the joint of "Account" and "API": names joined without a separator can match
    // across their border.
    QTest::newRow("inside") << "AccountAPIAudit"
                            << "tAP" << true;
    QTest::newRow("at the end") << "RakeHouse"
                                << "House" << true;
    QTest::newRow("case differs") << "Logout"
                                  << "logout" << false;
    QTest::newRow("longer than haystack") << "Log"
                                          << "Login" << false;
    // "Log" matches at index 5 and then the haystack ends, so a partial match at the end must not
    // count.
    QTest::newRow("partial at end") << "LoginLog"
                                    << "Logo" << false;
}

void FilterTextTest::containsTextExactRun() {
    QFETCH(QString, haystack);
    QFETCH(QString, needle);
    QFETCH(bool, found);
    QCOMPARE(containsText(haystack, needle), found);
}

void FilterTextTest::asciiLowerFoldsOnlyAToZ() {
    // '@' and '[' are the neighbours of A to Z, '`' and '{' those of a to z, so a range that is
    // off by one shows up here.
    QCOMPARE(asciiLower(u"AZ az @[`{ 09"), QStringLiteral("az az @[`{ 09"));
    // These letters have lower-case forms in Unicode but must come back unchanged.
    QCOMPARE(asciiLower(u"\u00C4\u00D6 \u0130 \uFF21"),
             QString::fromUtf16(u"\u00C4\u00D6 \u0130 \uFF21"));
    QCOMPARE(asciiLower(u""), QString());
}

void FilterTextTest::isBlankAtMostSpace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("spaces and tabs") << " \t  " << true;
    QTest::newRow("control characters") << QString::fromUtf16(u"\u0001\u001F ") << true;
    QTest::newRow("word between spaces") << "  x  " << false;
    // U+00A0 lies above the space, so it is text here, although QChar::isSpace counts it as white
    // space.
    QTest::newRow("no-break space") << QString::fromUtf16(u"\u00A0") << false;
    QTest::newRow("DEL") << QString::fromUtf16(u"\u007F") << false;
}

void FilterTextTest::isBlankAtMostSpace() {
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(isBlank(text), blank);
}

void FilterTextTest::splitMemoLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "win" << QStringList{"win"};
    // A break ends a line and does not start another, so no empty line follows "a".
    QTest::newRow("break after last line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
    QTest::newRow("CR, LF and CR LF") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
    // Only CR directly followed by LF is a single break. In the reverse order each one ends a
    // line, which leaves an empty line between.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF is two breaks") << "a\r\r\nb" << QStringList{"a", "", "b"};
    // The NUL is added as a QChar because a plain string literal would be cut at it when converted
    // to QString.
    const QChar nul(u'\0');
    QTest::newRow("text ends at NUL") << QString("a\nb") + nul + "c\nd" << QStringList{"a", "b"};
    QTest::newRow("NUL first") << QString(nul) + "a" << QStringList{};
    QTest::newRow("spaces kept") << " a \n  " << QStringList{" a ", "  "};
}

void FilterTextTest::splitMemoLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // The leading :: is needed, since inside the class the plain name finds this test slot and not
    // the free function.
    QCOMPARE(::splitMemoLines(text), lines);
}

void FilterTextTest::settingsAsCreated() {
    const FilterSettings s;
    // The bounds are no real dates. They work as text: all zeros sort at or below every time
    // written in digits, all nines at or above.
    QCOMPARE(s.StartTime, QStringLiteral("0000-00-00 00:00:00"));
    QCOMPARE(s.EndTime, QStringLiteral("9999-99-99 99:99:99"));
    QCOMPARE(s.TypeList, QStringLiteral("AccountAPIAuditConnectFileListingLoginLogoutRakeHouse"
                                        "AdminRemoteResourceSystemTable"));
    QCOMPARE(s.TypeList.size(), 83);
    QVERIFY(s.IncludeList.isEmpty());
    QVERIFY(s.ExcludeList.isEmpty());
}

void FilterTextTest::storeSettingsJoinsCheckedTokens_data() {
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("typeList");

    QTest::newRow("none") << QList<int>{} << "";
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                         << FilterSettings::allTypes();
    QTest::newRow("HouseCB") << QList<int>{8} << "RakeHouse";
    QTest::newRow("RemoteCB") << QList<int>{9} << "AdminRemote";
    QTest::newRow("AccountCB and APICB") << QList<int>{0, 1} << "AccountAPI";
    // The boxes record only which entries are set, so the names are joined by rising index: 6, 7,
    // 12.
    QTest::newRow("table order, not click order") << QList<int>{12, 6, 7} << "LoginLogoutTable";
}

void FilterTextTest::storeSettingsJoinsCheckedTokens() {
    QFETCH(QList<int>, checked);
    QFETCH(QString, typeList);
    // The braces set every box to false; without them the unchecked ones would be indeterminate.
    std::array<bool, FilterSettings::TypeCount> boxes{};
    for (int i : checked)
        boxes[std::size_t(i)] = true;
    FilterSettings s;
    s.StoreSettings("0000-00-00 00:00:00", "9999-99-99 99:99:99", boxes, u"", u"");
    QCOMPARE(s.TypeList, typeList);
}

void FilterTextTest::storeSettingsKeepsEntriesAsTyped() {
    FilterSettings s;
    s.StoreSettings("2026-  -     :  :  ", "2026-11-03 1 :  :  ", {},
                    u"\r\n  \r\n Win \r\nwin\r\n\t\r\nwin\r\nA|B\r\n", u"x\r\n \r\n");
    QCOMPARE(s.StartTime, QStringLiteral("2026-  -     :  :  "));
    QCOMPARE(s.EndTime, QStringLiteral("2026-11-03 1 :  :  "));
    // Of the seven lines entered, the empty one, the two spaces and the tab are dropped. The rest
    // keep their order, their outer spaces, the repeated "win" and the bar.
    QCOMPARE(s.IncludeList, (QStringList{" Win ", "win", "win", "A|B"}));
    QCOMPARE(s.ExcludeList, QStringList{"x"});

    s.StoreSettings(s.StartTime, s.EndTime, {}, u" \r\n\r\n\t", u"");
    QVERIFY(s.IncludeList.isEmpty()); // blank lines only: no include test
}

void FilterTextTest::storeSettingsReplacesAllFive() {
    FilterSettings s;
    // The first call puts something in all five fields, with only box 0 checked, so that anything
    // left over after the second call would be seen.
    s.StoreSettings("1", "2", {true}, u"in", u"out");
    std::array<bool, FilterSettings::TypeCount> table{};
    table[12] = true;
    s.StoreSettings("3", "4", table, u"", u"");
    QCOMPARE(s.StartTime, QStringLiteral("3"));
    QCOMPARE(s.EndTime, QStringLiteral("4"));
    QCOMPARE(s.TypeList, QStringLiteral("Table"));
    QVERIFY(s.IncludeList.isEmpty());
    QVERIFY(s.ExcludeList.isEmpty());
}

QTEST_GUILESS_MAIN(FilterTextTest)
#include "FilterTextTest.moc"
