/*
 * Checks how highlight rules pick a paint for a line and how they are kept as strings. A
 * HighlightRules object holds an ordered list, and firstMatch returns the index of the first rule
 * that fits a line, or -1. The tests build lines with linesOf, ask for that index, and for the
 * defaults look up the paint behind it. The last two tests take rules through toStrings and
 * fromStrings and feed in strings that are not valid rules.
 */
#include "events/HighlightRules.h"
#include "tests/support/TextLines.h"

#include <QTest>

namespace {

using Field = HighlightRule::Field;
using Paint = HighlightRule::Paint;

// Paint and colour are the same for every rule, since the table compares only the index of the
// rule that matched.
HighlightRule rule(const QString& text, Field field, bool matchCase = false) {
    return {text, matchCase, field, Paint::Background, 0x123456};
}

} // namespace

class HighlightRulesTest : public QObject {
    Q_OBJECT
private slots:
    void firstMatchingRuleWins_data();
    void firstMatchingRuleWins();
    void defaultsColourErrorsAndLogins();
    void rulesSurviveTheSettings();
    void textsThatAreNoRuleAreSkipped();
};

void HighlightRulesTest::firstMatchingRuleWins_data() {
    QTest::addColumn<QList<HighlightRule>>("rules");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("rule");

    const QString error = "2026-11-01 10:00:00 Error|Table 7 deadlock";
    QTest::newRow("no rules") << QList<HighlightRule>{} << error << -1;
    QTest::newRow("Type holds the text")
        << QList<HighlightRule>{rule("error", Field::Type)} << error << 0;
    // "deadlock" stands after the bar, outside the Type, so a rule for the Type must not see it.
    QTest::newRow("only the Type is looked at")
        << QList<HighlightRule>{rule("deadlock", Field::Type)} << error << -1;
    // The text runs from the end of the Time over the separating space and the Type to the bar.
    QTest::newRow("the whole line, Time and bar included")
        << QList<HighlightRule>{rule("00 error|", Field::Line)} << error << 0;
    // Rule 0 does not fit, rules 1 and 2 both do, and the lower index wins. The order of the list
    // is therefore part of its meaning.
    QTest::newRow("first match wins")
        << QList<HighlightRule>{rule("login", Field::Type), rule("dead", Field::Line),
                                rule("error", Field::Type)}
        << error << 1;
    QTest::newRow("match case") << QList<HighlightRule>{rule("error", Field::Type, true),
                                                        rule("Error", Field::Type, true)}
                                << error << 1;
    QTest::newRow("folds only A to Z")
        << QList<HighlightRule>{rule(QString::fromUtf8("\u00e9"), Field::Line)}
        << QString::fromUtf8("2026-11-01 10:00:00 Chat|\u00c9t\u00c9") << -1;
    QTest::newRow("an empty text matches nothing")
        << QList<HighlightRule>{rule("", Field::Line)} << error << -1;
    QTest::newRow("a line in another script")
        << QList<HighlightRule>{rule(QString::fromUtf8("\u0416"), Field::Line)}
        << QString::fromUtf8("2026-11-01 10:00:00 Chat|\u0416\u0435\u043d\u044f") << 0;
}

void HighlightRulesTest::firstMatchingRuleWins() {
    QFETCH(QList<HighlightRule>, rules);
    QFETCH(QString, line);
    QFETCH(int, rule);
    // As a load holds the line, in whichever form that is.
    const LineList held = linesOf(line + "\n");
    QCOMPARE(HighlightRules(rules).firstMatch(held.line(0)), rule);
}

void HighlightRulesTest::defaultsColourErrorsAndLogins() {
    const HighlightRules rules = HighlightRules::defaults();
    const auto paintOf = [&](const QString& line) {
        // The temporary list lives until the end of this full expression, so the line is still
        // there while firstMatch reads it.
        const int i = rules.firstMatch(linesOf(line + "\n").line(0));
        return i < 0 ? -1 : int(rules.rules()[i].paint);
    };
    QCOMPARE(paintOf("2026-11-01 10:00:00 Error|x"), int(Paint::Background));
    // This line and the next have the same Type and differ only in the Description, so the Type
    // alone cannot decide the paint.
    QCOMPARE(paintOf("2026-11-01 10:00:00 Login|Login FAILED for x"), int(Paint::Background));
    QCOMPARE(paintOf("2026-11-01 10:00:00 Login|Player x logged in"), int(Paint::Text));
    QCOMPARE(paintOf("2026-11-01 10:00:00 Table|hand 7 dealt"), -1);
}

void HighlightRulesTest::rulesSurviveTheSettings() {
    QList<HighlightRule> rules = HighlightRules::defaults().rules();
    // The text contains the bar that also separates the stored parts, so reading back must not
    // split it there.
    rules << HighlightRule{"a|b", true, Field::Line, Paint::Text, 0xABCDEF};
    const HighlightRules read = HighlightRules::fromStrings(HighlightRules(rules).toStrings());
    QCOMPARE(read.rules(), rules);
}

void HighlightRulesTest::textsThatAreNoRuleAreSkipped() {
    // Only the first entry is complete. The others are empty, lack the text, or have an unknown
    // field, a colour without '#', a colour with non-hex digits, or an unknown paint.
    const QStringList texts{"line|back|#ff0000|fold|kept", "",
                            "line|back|#ff0000|fold",      "cell|back|#ff0000|fold|x",
                            "line|back|ff0000|fold|x",     "line|back|#gg0000|fold|x",
                            "line|over|#ff0000|fold|x"};
    const HighlightRules read = HighlightRules::fromStrings(texts);
    // Checked first, because a failure leaves the function before index 0 is read from an empty
    // list.
    QCOMPARE(read.rules().size(), 1);
    QCOMPARE(read.rules()[0].text, QStringLiteral("kept"));
}

QTEST_GUILESS_MAIN(HighlightRulesTest)
#include "HighlightRulesTest.moc"
