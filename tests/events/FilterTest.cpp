// The filtered rebuild: the four tests, the count of lines whose Type is in
// no box, the fast pass against the one that follows the definition line by
// line, and the rebuild tail.
#include "events/EventFilter.h"
#include "events/RowGrowth.h"
#include "tests/events/StoredLines.h"
#include "tests/support/EventViews.h"
#include "tests/support/FilterYardstick.h"
#include "tests/support/TextLines.h"

#include <QTest>
#include <optional>

// Checks the filter against answers written out by hand, then checks the fast pass against the
// yardstick. Each data row supplies lines, settings and the indexes that should survive;
// checkBothPasses first holds filterLinesOneByOne to those indexes, then holds filterLines to that
// result for several thread counts and storages. A larger mixed list compares the two passes
// without hand-written answers, so it leans on the yardstick having been proved by the smaller
// rows. The remaining tests follow a result into the table: which view calls a rebuild makes, and
// how growRows extends rows already shown. The metatype declaration is what lets FilterSettings
// travel as a test data column.
Q_DECLARE_METATYPE(FilterSettings)

namespace {

// Times are compared as text, so these two bounds admit every time made of digits in the usual
// layout. They are not unlimited: text starting with a space sorts below Open, and text starting
// with a letter sorts above Close.
const QString Open = QStringLiteral("0000-00-00 00:00:00");
const QString Close = QStringLiteral("9999-99-99 99:99:99");

// Fields are set directly rather than through StoreSettings, so a row can use a TypeList that no
// choice of boxes would give, such as 130 times x followed by Login.
FilterSettings settings(const QString& start, const QString& end, const QString& types,
                        const QStringList& include = {}, const QStringList& exclude = {}) {
    FilterSettings s;
    s.StartTime = start;
    s.EndTime = end;
    s.TypeList = types;
    s.IncludeList = include;
    s.ExcludeList = exclude;
    return s;
}

// Leaves time and type as wide as the boxes allow, so that the include and exclude entries decide
// the row. A Type found in no box is still dropped here.
FilterSettings including(const QStringList& include, const QStringList& exclude = {}) {
    return settings(Open, Close, FilterSettings::allTypes(), include, exclude);
}

// The second bar is written even for an empty description. That matters: a line that stops after
// its Type, with no second bar, is expected to fail the type test.
QString eventLine(const QString& type, const QString& description) {
    return "2026-11-03 14:22:07|" + type + "|" + description;
}

// Plain ints let expected results be written as {0, 3}. Order and duplicates are kept, so a pass
// that returned the right lines in the wrong order would still fail the comparison.
QList<int> indexes(const std::vector<LineIndex>& lines) {
    QList<int> result;
    for (LineIndex i : lines)
        result.append(i.value);
    return result;
}

// Ways to share out the work: one thread, one line per task, odd splits, the default.
const FilterPass Passes[] = {{1, 1 << 20}, {2, 1}, {3, 7}, {0, 1 << 15}};

// Every box checked but one, as the dialog stores them.
FilterSettings allBoxesBut(int box) {
    // The array starts uninitialised, so the fill has to come before the one box is cleared. In
    // onlyBox the empty braces already set every element to false.
    std::array<bool, FilterSettings::TypeCount> checked;
    checked.fill(true);
    checked[std::size_t(box)] = false;
    FilterSettings s;
    s.StoreSettings(Open, Close, checked, u"", u"");
    return s;
}

FilterSettings onlyBox(int box) {
    std::array<bool, FilterSettings::TypeCount> checked{};
    // The box number is an index into the array and must lie in 0 to TypeCount - 1; the subscript
    // does not check it.
    checked[std::size_t(box)] = true;
    FilterSettings s;
    s.StoreSettings(Open, Close, checked, u"", u"");
    return s;
}

// In every storage that holds the lines: the yardstick gives kept (and
// hidden, when given), and the fast pass, however the work is shared out,
// gives what the yardstick does.
void checkBothPasses(const QStringList& lines, const FilterSettings& settings,
                     const QList<int>& kept, std::optional<qsizetype> hidden) {
    // Counts the storages actually tried, because a skipped storage would otherwise pass
    // unnoticed.
    int storages = 0;
    for (Storage storage : {Storage::Latin1, Storage::Utf16, Storage::Ansi, Storage::Utf8}) {
        // Storage is refused, for example, when Latin-1 is asked to hold a euro sign. Such rows
        // are still checked in the storages that can hold them.
        const std::optional<LineList> held = stored(lines, storage);
        if (!held)
            continue; // this storage cannot hold the lines
        ++storages;
        const LineList& list = *held;
        // The yardstick is compared with the hand-written answer before the fast pass runs. If it
        // is wrong the function returns, so the fast pass is never measured against a bad
        // reference.
        const FilterResult reference = filterLinesOneByOne(list, settings);
        // A failing QCOMPARE returns at once and does not know the storage, so the storage name
        // must be logged first. An absent hidden count takes no part in the condition.
        if (indexes(reference.passed) != kept || (hidden && reference.otherTypesHidden != *hidden))
            qWarning() << "in" << nameOf(storage);
        QCOMPARE(indexes(reference.passed), kept);
        if (hidden)
            QCOMPARE(reference.otherTypesHidden, *hidden);
        // Every split must give the same lines in the same order and the same hidden count, so
        // joining the tasks' results may neither reorder nor lose anything.
        for (const FilterPass& pass : Passes) {
            const FilterResult fast = filterLines(list, settings, pass);
            if (fast != reference)
                qWarning() << "in" << nameOf(storage) << "with" << pass.threads << "threads";
            QCOMPARE(indexes(fast.passed), indexes(reference.passed));
            QCOMPARE(fast.otherTypesHidden, reference.otherTypesHidden);
        }
    }
    // Guards against a row that proves nothing because its lines were refused. QCOMPARE and
    // QVERIFY leave only this helper on failure, so callers should keep the call as their last
    // statement, as both do now.
    QVERIFY(storages >= 2);
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table, and the slot
// with the same name without the suffix then runs once for each row.
class FilterTest : public QObject {
    Q_OBJECT
private slots:
    void keepsLinesThatPassFourTests_data();
    void keepsLinesThatPassFourTests();
    void countsLinesOfTypesInNoBox_data();
    void countsLinesOfTypesInNoBox();
    void parallelPassEqualsOneByOne_data();
    void parallelPassEqualsOneByOne();
    void applyFiltersRebuildsTheRows();
    void applyFiltersWithNoLines();
    void grownRowsJudgeOnlyTheNewLines_data();
    void grownRowsJudgeOnlyTheNewLines();
};

void FilterTest::keepsLinesThatPassFourTests_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<FilterSettings>("settings");
    QTest::addColumn<QList<int>>("kept");

    const QString all = FilterSettings::allTypes();

    QTest::newRow("as created: odd lines dropped") << QStringList{eventLine("Login", "in"),
                                                                  "2026-11-03 14:22:07|Log",
                                                                  "|x",
                                                                  "",
                                                                  " 026-11-03 14:22:07|Login|x",
                                                                  "Z026-11-03 14:22:07|Login|x",
                                                                  eventLine("", "no type"),
                                                                  eventLine("Chat", "x"),
                                                                  "2026-11-03 14:22:07|Logout",
                                                                  eventLine("Table", "a"),
                                                                  eventLine("tAP", "y"),
                                                                  eventLine("teRes", "z")}
                                                   << FilterSettings() << QList<int>{0, 9, 10, 11};
    QTest::newRow("time: both bounds inclusive")
        << QStringList{"2026-11-03 14:22:06|A|", "2026-11-03 14:22:07|A|", "2026-11-03 14:22:08|A|",
                       "2026-11-03 14:22:09|A|", "2026-11-03 14:22:10|A|"}
        << settings("2026-11-03 14:22:07", "2026-11-03 14:22:09", "") << QList<int>{1, 2, 3};
    // A text that is a prefix of another sorts before it, so the bare date 2026-11-03 is below its
    // own midnight. 2026-11-04 is just as short but is kept, since 4 beats 3 before the length
    // matters.
    QTest::newRow("time: short Time below its own midnight")
        << QStringList{"2026-11-03", "2026-11-03 00:00:00", "2026-11-03 00:00:0", "2026-11-04"}
        << settings("2026-11-03 00:00:00", Close, "") << QList<int>{1, 3};
    // The unfilled positions are spaces, which sort below digits. Thus 2026-01-01 is above the
    // bound at its first month digit, while the bare 2026 is only a prefix of the bound and falls
    // below it.
    QTest::newRow("time: StartTime with only its year")
        << QStringList{"2025-12-31 23:59:59|Login|x", "2026-01-01 00:00:00|Login|x", "2026"}
        << settings("2026-  -     :  :  ", Close, "") << QList<int>{1};
    // The same spaces work the other way in an end bound: every properly dated time in 2026 is
    // already past it, so the last real dates admitted are those of 2025.
    QTest::newRow("time: EndTime with only its year")
        << QStringList{"2025-12-31 23:59:59|Login|x", "2026-01-01 00:00:00|Login|x", "2026-  -  "}
        << settings(Open, "2026-  -     :  :  ", "") << QList<int>{0, 2};
    QTest::newRow("time: not validated")
        << QStringList{"abcdefghijklmnopqrs|Login|x", "0000-00-00 00:00:00|Login|x", "b"}
        << settings("a", "b", "") << QList<int>{0, 2};
    QTest::newRow("time: code units decide, not bytes")
        << QStringList{"2026-11-03 14:22:0\u20AC|Login|x", "2026-11-03 14:22:0\u00E9|Login|x"}
        << settings(Open, "2026-11-03 14:22:0\u00FF", "") << QList<int>{1};
    // The Type is looked for in the list, not the list in the Type: out passes, but Logout with an
    // added space does not. Case counts here, unlike in include and exclude entries.
    QTest::newRow("type: substring of Logout")
        << QStringList{eventLine("Log", ""),     eventLine("Logout", ""), eventLine("Login", ""),
                       eventLine("out", ""),     eventLine("logout", ""), eventLine(" Logout", ""),
                       eventLine("Logout ", ""), eventLine("", "")}
        << settings(Open, Close, "Logout") << QList<int>{0, 1, 3};
    QTest::newRow("type: substring of Login")
        << QStringList{eventLine("Log", ""), eventLine("Lox", ""), eventLine("Login", ""),
                       eventLine("Logout", "")}
        << settings(Open, Close, "Login") << QList<int>{0, 2};
    QTest::newRow("type: across the junction of two tokens")
        << QStringList{eventLine("tAP", ""),        eventLine("AccountAPI", ""),
                       eventLine("AccountAPX", ""), eventLine("API", ""),
                       eventLine("APIA", ""),       eventLine("Audit", "")}
        << settings(Open, Close, "AccountAPI") << QList<int>{0, 1, 3};
    QTest::newRow("type: RakeHouse")
        << QStringList{eventLine("Rake", ""), eventLine("House", ""), eventLine("RakeHouse", ""),
                       eventLine("Rake House", ""), eventLine("Rake / House", "")}
        << settings(Open, Close, "RakeHouse") << QList<int>{0, 1, 2};
    QTest::newRow("type: list longer than 128")
        << QStringList{eventLine("xLog", ""), eventLine("Login", ""), eventLine("Logout", ""),
                       eventLine(QString(129, 'x'), ""), eventLine(QString(131, 'x'), "")}
        << settings(Open, Close, QString(130, 'x') + "Login") << QList<int>{0, 1, 3};
    QTest::newRow("type: empty list makes no test")
        << QStringList{eventLine("", ""), eventLine("Anything", "x"), ""} << settings("", Close, "")
        << QList<int>{0, 1, 2};
    QTest::newRow("include: case of A to Z only")
        << QStringList{eventLine("Login", "user login ok"), eventLine("Login", "LOGIN"),
                       eventLine("Login", "logon")}
        << including({"LOGIN"}) << QList<int>{0, 1};
    QTest::newRow("include: U+00C4 does not find U+00E4")
        << QStringList{eventLine("Audit", "\u00E4"), eventLine("Audit", "\u00C4"),
                       eventLine("Audit", "\u00C4RGER")}
        << including({"\u00C4"}) << QList<int>{1, 2};
    QTest::newRow("include: Description only, not Time or Type")
        << QStringList{eventLine("Table", "x"), eventLine("Table", "Table 3"),
                       eventLine("Login", "at 14:23"), eventLine("Login", "at 14:22")}
        << including({"table", "14:22"}) << QList<int>{1, 3};
    QTest::newRow("include: the dropped character is in no field")
        << QStringList{"2026-11-03 14:22:07xLogin|ok", "2026-11-03 14:22:07|xLogin|ok"}
        << settings(Open, Close, "", {"xlogin"}) << QList<int>{};
    QTest::newRow("include: found in Type and Description")
        << QStringList{eventLine("Login", "Login ok"), eventLine("Login", "ok")}
        << including({"login"}) << QList<int>{0};
    QTest::newRow("include: no match across two lines")
        << QStringList{eventLine("Login", "x ab"), eventLine("Login", "y")} << including({"ab2026"})
        << QList<int>{};
    QTest::newRow("include: only the first 9999 of Description")
        << QStringList{eventLine("Login", QString(9995, 'x') + "abcdefgh"),
                       eventLine("Login", QString(9995, 'x') + "abcd")}
        << including({"abcde"}) << QList<int>{};
    QTest::newRow("include: ends at the 9999th")
        << QStringList{eventLine("Login", QString(9995, 'x') + "abcdefgh")} << including({"abcd"})
        << QList<int>{0};
    // Entries are not trimmed: a win lacks the space after it and is dropped.
    QTest::newRow("include: entry keeps its spaces")
        << QStringList{eventLine("Login", "big win today"), eventLine("Login", "winner"),
                       eventLine("Login", "a win"), eventLine("Login", " win ")}
        << including({" win "}) << QList<int>{0, 3};
    QTest::newRow("include: further bars are Description")
        << QStringList{eventLine("Login", "a|b"), eventLine("a", "b")} << including({"a|b"})
        << QList<int>{0};
    QTest::newRow("include: any entry will do")
        << QStringList{eventLine("Login", "win"), eventLine("Login", "zzz"),
                       eventLine("Login", "nothing")}
        << including({"zzz", "win"}) << QList<int>{0, 1};
    QTest::newRow("include: empty Description dropped")
        << QStringList{eventLine("Login", ""), eventLine("Login", "x")} << including({"x"})
        << QList<int>{1};
    QTest::newRow("include: outside Latin-1")
        << QStringList{eventLine("Account", "deposit \u20AC 5"), eventLine("Account", "deposit 5"),
                       eventLine("Table", "\u017Dan"), eventLine("Table", "\u017Ean")}
        << including({"\u20AC", "\u017D"}) << QList<int>{0, 2};
    // The lines are plain ASCII, so even Latin-1 storage can be tried with an entry it cannot
    // express. The entry must match nothing; treating it as absent would remove the include test
    // and keep both lines.
    QTest::newRow("include: no storage holds it")
        << QStringList{eventLine("Account", "x"), eventLine("Account", "y")}
        << including({"\u0416"}) << QList<int>{};
    // The 9999 limit applies to excludes as well, and there it keeps a line instead of dropping
    // it.
    QTest::newRow("exclude: beyond 9999 not found")
        << QStringList{eventLine("Login", QString(9995, 'x') + "abcdefgh")}
        << including({}, {"abcde"}) << QList<int>{0};
    // The line with an empty Description stays, since there is nothing in it to find. Under an
    // include list the same line would be dropped.
    QTest::newRow("exclude: any entry drops")
        << QStringList{eventLine("Login", "A"), eventLine("Login", "b"), eventLine("Login", "c"),
                       eventLine("Login", "")}
        << including({}, {"a", "B"}) << QList<int>{2, 3};
    QTest::newRow("exclude: found in Type only")
        << QStringList{eventLine("Login", "ok"), eventLine("Login", "login")}
        << including({}, {"login"}) << QList<int>{0};
    QTest::newRow("include and exclude together")
        << QStringList{eventLine("Login", "win"), eventLine("Login", "win lose"),
                       eventLine("Login", "lose"), eventLine("Login", "draw")}
        << including({"win"}, {"lose"}) << QList<int>{0};
    QTest::newRow("no lines") << QStringList{} << including({"x"}) << QList<int>{};
}

void FilterTest::keepsLinesThatPassFourTests() {
    QFETCH(QStringList, lines);
    QFETCH(FilterSettings, settings);
    QFETCH(QList<int>, kept);
    checkBothPasses(lines, settings, kept, std::nullopt);
}

void FilterTest::countsLinesOfTypesInNoBox_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<FilterSettings>("settings");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<qsizetype>("hidden");

    // These are positions in the checked array and have to match the order in which StoreSettings
    // reads the boxes.
    constexpr int LoginBox = 6;
    constexpr int LogoutBox = 7;
    // Hidden lines are 1, 2, 3, 4 and 7: the count is of lines, not of distinct Types, and an
    // empty Type counts as being in no box.
    QTest::newRow("all boxes: Types in no box, an empty one and long ones")
        << QStringList{eventLine("Login", "in"),
                       eventLine("Error", "disk full"),
                       eventLine("", "no type"),
                       eventLine("Error", "again"),
                       eventLine("Chat", "hi"),
                       eventLine("tAP", "across two tokens"),
                       eventLine("AccountAPIAuditConnect", "long, in the boxes"),
                       eventLine("TournamentFinalTable", "long, in no box")}
        << FilterSettings() << QList<int>{0, 5, 6} << qsizetype(5);
    // The count asks whether the Type occurs in the list of all boxes, not in the checked ones.
    // LogoutRakeHouse and out are dropped here but would pass with every box checked, so only
    // Error is counted.
    QTest::newRow("unchecked box: its lines not counted")
        << QStringList{eventLine("Login", "in"),
                       eventLine("Logout", "out"),
                       eventLine("Error", "x"),
                       eventLine("Logout", "out"),
                       eventLine("LogoutRakeHouse", "across the unchecked one"),
                       eventLine("out", "only in Logout")}
        << allBoxesBut(LogoutBox) << QList<int>{0} << qsizetype(1);
    QTest::newRow("one box checked")
        << QStringList{eventLine("Login", "in"), eventLine("Table", "seat"),
                       eventLine("Error", "x"), eventLine("", "x")}
        << onlyBox(LoginBox) << QList<int>{0} << qsizetype(2);
    // A line is counted only when its Type alone keeps it out. Both lines at 14:22:06 are too
    // early, which leaves Error at :07 and Chat at :08.
    QTest::newRow("time: lines outside not counted")
        << QStringList{"2026-11-03 14:22:06|Error|x", eventLine("Error", "x"),
                       "2026-11-03 14:22:08|Chat|x", "2026-11-03 14:22:06||x"}
        << settings("2026-11-03 14:22:07", Close, FilterSettings::allTypes()) << QList<int>{}
        << qsizetype(2);
    // Chat with DISK is excluded regardless of case and so not counted, leaving Error with cpu hot
    // and the line with an empty Type.
    QTest::newRow("exclude: excluded lines not counted")
        << QStringList{eventLine("Error", "disk full"),
                       eventLine("Error", "cpu hot"),
                       eventLine("Login", "disk"),
                       eventLine("Chat", "DISK"),
                       eventLine("", "ok"),
                       eventLine("Login", "ok")}
        << including({}, {"disk"}) << QList<int>{5} << qsizetype(2);
    QTest::newRow("include: only lines that hold it counted")
        << QStringList{eventLine("Error", "disk full"), eventLine("Error", "cpu hot"),
                       eventLine("Chat", "full house"), eventLine("Login", "full"),
                       eventLine("Login", "empty")}
        << including({"full"}) << QList<int>{3} << qsizetype(2);
    // Only Error with full tank is counted; Error with disk full meets the include but is taken
    // out by the exclude.
    QTest::newRow("include and exclude: excluded candidates not counted")
        << QStringList{eventLine("Error", "disk full"), eventLine("Error", "full tank"),
                       eventLine("Login", "full disk"), eventLine("Login", "full")}
        << including({"full"}, {"disk"}) << QList<int>{3} << qsizetype(1);
    QTest::newRow("no type test: nothing counted")
        << QStringList{eventLine("Error", "x"), eventLine("", "x"), eventLine("Login", "x")}
        << settings(Open, Close, "") << QList<int>{0, 1, 2} << qsizetype(0);
}

void FilterTest::countsLinesOfTypesInNoBox() {
    QFETCH(QStringList, lines);
    QFETCH(FilterSettings, settings);
    QFETCH(QList<int>, kept);
    QFETCH(qsizetype, hidden);
    checkBothPasses(lines, settings, kept, hidden);
}

void FilterTest::parallelPassEqualsOneByOne_data() {
    QTest::addColumn<FilterSettings>("settings");

    QTest::newRow("as created") << FilterSettings();
    QTest::newRow("one day, two types")
        << settings("2026-11-02 00:00:00", "2026-11-02 23:59:59", "LoginTable");
    // A space sorts below a digit, so the start admits every numbered day of November, and the end
    // stops before 10:00 on the 2nd: 09 is below 1 and a space, 10 is above.
    QTest::newRow("year and month only") << settings("2026-11-  ", "2026-11-02 1 :  :  ", "");
    QTest::newRow("one include") << including({"WIN"});
    QTest::newRow("three excludes") << including({}, {"table", "login", "\u20AC"});
    // U+1F0A1 needs two UTF-16 units, so this row also covers entries longer than one unit per
    // character.
    QTest::newRow("include and exclude, some out of Latin-1")
        << settings(Open, Close, "AccountAPI", {"deposit", "\u017D", "\U0001F0A1", "a|b"},
                    {"declined", "\u0416"});
    QTest::newRow("entries with spaces and case") << including({" x ", "\u00C4 "}, {"  ", "SEAT"});
}

void FilterTest::parallelPassEqualsOneByOne() {
    QFETCH(FilterSettings, settings);
    // Static, so the list is built once and shared by all rows; it must stay unchanged between
    // them.
    static const LineList lines = mixedLines();

    const FilterResult reference = filterLinesOneByOne(lines, settings);
    // A filter that keeps nothing or everything would show little here.
    QVERIFY(!reference.passed.empty());
    QVERIFY(reference.passed.size() < std::size_t(lines.count()));
    for (const FilterPass& pass : Passes) {
        const FilterResult fast = filterLines(lines, settings, pass);
        QCOMPARE(indexes(fast.passed), indexes(reference.passed));
        QCOMPARE(fast.otherTypesHidden, reference.otherTypesHidden);
    }
}

void FilterTest::applyFiltersRebuildsTheRows() {
    RecordingView view;
    EventTable table(view);
    // The table needs the view when it is built, so the pointer back can only be set afterwards.
    // The view is declared first and therefore outlives the table that refers to it.
    view.table = &table;
    table.HandOver(linesOf(QStringLiteral(
        "2026-11-03 14:22:07|Login|Player WINS\n\n2026-11-03 14:22:08|Table|nothing\n"
        "2026-11-03 14:22:09|Table|a|win\n")));

    ApplyFilters(table, including({"win"}));

    // The whole list is compared, so the order counts, and HandOver beforehand must have made no
    // recorded call.
    QCOMPARE(view.calls, (QStringList{"count 2 (rows 2)", "repaint", "select 0", "visible 0",
                                      "status filter=1"}));
    QCOMPARE(table.FilterActive, true);
    QCOMPARE(table.row(0), (EventRow{"2026-11-03 14:22:07", "Login", "Player WINS"}));
    QCOMPARE(table.row(1), (EventRow{"2026-11-03 14:22:09", "Table", "a|win"}));
    QCOMPARE(table.row(1).Description, QStringLiteral("a|win"));
    // The blank line is a line of its own, while the final newline does not start a fifth.
    // Filtering changes the rows and leaves the stored lines as they were.
    QCOMPARE(table.EventLines.count(), 4);

    // "Remove Filters", then the same settings again.
    table.ShowAllEvents();
    QCOMPARE(table.rowCount(), 4);
    ApplyFilters(table, including({"win"}));
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.FilterActive, true);
}

void FilterTest::applyFiltersWithNoLines() {
    RecordingView view;
    EventTable table(view);
    view.table = &table;
    ApplyFilters(table, FilterSettings());
    // With no rows there is no first row to select or scroll to, so those two calls must not
    // appear; the status still reports an active filter.
    QCOMPARE(view.calls, (QStringList{"count 0 (rows 0)", "repaint", "status filter=1"}));
    QCOMPARE(table.FilterActive, true);
}

void FilterTest::grownRowsJudgeOnlyTheNewLines_data() {
    QTest::addColumn<QStringList>("after"); // the lines from the third on, now
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<qsizetype>("hidden");
    // Before: two Login lines, then a Chat line of a type in no box, which
    // stays or is replaced.
    QTest::newRow("lines added") << QStringList{eventLine("Chat", "win"), eventLine("Login", "win"),
                                                eventLine("Login", "no"), eventLine("Chat", "win")}
                                 << QList<int>{0, 3} << qsizetype(2);
    QTest::newRow("last line replaced")
        << QStringList{eventLine("Login", "win more")} << QList<int>{0, 2} << qsizetype(0);
    QTest::newRow("nothing passes")
        << QStringList{eventLine("Login", "lose")} << QList<int>{0} << qsizetype(0);
}

// The rows before the change stay as shown even where the filter would judge
// them otherwise now; the hidden count loses what the replaced line counted.
void FilterTest::grownRowsJudgeOnlyTheNewLines() {
    QFETCH(QStringList, after);
    QFETCH(QList<int>, rows);
    QFETCH(qsizetype, hidden);
    const FilterSettings filter = settings(Open, Close, QStringLiteral("Login"), {"win"});
    const QString head = eventLine("Login", "x win") + "\n" + eventLine("Login", "win") + "\n";
    const LineList before = linesOf(head + eventLine("Chat", "win") + "\n");
    const LineList now = linesOf(head + after.join("\n") + "\n");
    // As shown: line 0 only, though line 1 passes the filter too; one hidden for line 2.
    const RowMap shown = RowMap::ofLines({LineIndex{0}});
    // One line in after means replacement, so a row that adds lines has to list at least two. The
    // first 2 lines are then unchanged, otherwise the first 3; growRows judges from that index on.
    const bool replaced = after.size() == 1;
    const GrownRows grown = growRows(shown, 1, before, now, replaced ? 2 : 3, &filter);
    QList<int> got;
    for (int row = 0; row < grown.rows.count(); ++row)
        got.append(grown.rows.line(row).value);
    QCOMPARE(got, rows);
    QCOMPARE(grown.otherTypesHidden, hidden);
    // Without a filter every line becomes a row, even though only one was shown before. The first
    // two lines are the same in all data rows, so 2 fits each of them.
    QCOMPARE(growRows(shown, 1, before, now, 2, nullptr).rows.count(), now.count());
}

// Starts the tests without a GUI application, so nothing here may create a widget.
QTEST_GUILESS_MAIN(FilterTest)
#include "FilterTest.moc"
