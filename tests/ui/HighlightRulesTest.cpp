// The highlight rules dialog edits a copy of the rules, and the rules the
// window keeps come back from the settings as they were saved.
#include "settings/HighlightSettings.h"
#include "tests/settings/SettingsFixture.h"
#include "ui/HighlightRulesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Reduces the rules to their texts in list order, so one comparison checks both which rules are
// present and how they are ordered.
QStringList textsOf(const HighlightRules& rules) {
    QStringList texts;
    for (const HighlightRule& rule : rules.rules())
        texts << rule.text;
    return texts;
}

} // namespace

// QTest runs the private slots in the order they are declared, with initTestCase first, so config
// exists before the tests run. The folder is shared by them, which is why the settings test clears
// it before it reads defaults.
class HighlightRulesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { config = std::make_unique<ConfigFolder>(); }
    void dialogAddsRemovesAndReorders();
    void dialogEditsTheChosenRule();
    void rulesComeBackFromTheSettings();

private:
    std::unique_ptr<ConfigFolder> config;
};

void HighlightRulesTest::dialogAddsRemovesAndReorders() {
    HighlightRulesDialog dialog(HighlightRules::defaults());
    QCOMPARE(textsOf(dialog.rules()),
             (QStringList{"Error", "failed", "deadlock", "Login", "Logout"}));
    QVERIFY(!dialog.UpBtn->isEnabled()); // the first is chosen

    // Row 2 is "deadlock". One step up swaps it with "failed", and the selection has to follow the
    // moved rule to row 1, so that a second click would move the same rule.
    dialog.RuleList->setCurrentRow(2);
    dialog.UpBtn->click();
    QCOMPARE(textsOf(dialog.rules()),
             (QStringList{"Error", "deadlock", "failed", "Login", "Logout"}));
    QCOMPARE(dialog.RuleList->currentRow(), 1);

    // With the last row removed there is no row 4 left to choose, so the selection falls back to
    // the new last row, 3.
    dialog.RuleList->setCurrentRow(4);
    QVERIFY(!dialog.DownBtn->isEnabled());
    dialog.RemoveBtn->click();
    QCOMPARE(textsOf(dialog.rules()), (QStringList{"Error", "deadlock", "failed", "Login"}));
    QCOMPARE(dialog.RuleList->currentRow(), 3);

    dialog.RuleList->setCurrentRow(0);
    dialog.AddBtn->click(); // after the chosen one
    QCOMPARE(dialog.rules().rules().size(), 5);
    QCOMPARE(dialog.RuleList->currentRow(), 1);

    // Five rules and five clicks without choosing a row in between: this works only if the dialog
    // chooses a remaining rule after each removal. The last click leaves nothing to edit, so the
    // controls turn off.
    for (int i = 0; i < 5; ++i)
        dialog.RemoveBtn->click();
    QVERIFY(dialog.rules().isEmpty());
    QVERIFY(!dialog.RemoveBtn->isEnabled());
    QVERIFY(!dialog.TextEdit->isEnabled());
}

void HighlightRulesTest::dialogEditsTheChosenRule() {
    HighlightRulesDialog dialog(HighlightRules::defaults());
    dialog.RuleList->setCurrentRow(3);
    // Selecting the old text makes the typed keys replace "Login" instead of being added to it.
    dialog.TextEdit->selectAll();
    QTest::keyClicks(dialog.TextEdit, "Kick");
    dialog.MatchCaseCB->setChecked(true);
    // The box positions stand for enum values: the comparison below expects index 1 here to give
    // Field::Line and index 0 in PaintBox to give Paint::Background. Reordering the entries breaks
    // this.
    dialog.FieldBox->setCurrentIndex(1);
    dialog.PaintBox->setCurrentIndex(0);
    dialog.chooseColour(QColor(0x12, 0x34, 0x56));

    const HighlightRule rule = dialog.rules().rules()[3];
    QCOMPARE(rule, (HighlightRule{"Kick", true, HighlightRule::Field::Line,
                                  HighlightRule::Paint::Background, 0x123456}));
    // The other rules are as they were.
    QCOMPARE(dialog.rules().rules()[4], HighlightRules::defaults().rules()[4]);
}

void HighlightRulesTest::rulesComeBackFromTheSettings() {
    config->clear();
    QCOMPARE(LoadHighlightRules().rules(), HighlightRules::defaults().rules());

    FakeSettingsUi ui;
    // The text holds a bar, and the rule differs from the defaults in number and content, so a
    // load that fell back to the defaults would not compare equal.
    const HighlightRules mine(
        {{"a|b", true, HighlightRule::Field::Type, HighlightRule::Paint::Text, 0xABCDEF}});
    SaveHighlightRules(mine, ui);
    QCOMPARE(LoadHighlightRules().rules(), mine.rules());

    // Removing every rule is remembered too.
    SaveHighlightRules(HighlightRules(), ui);
    // A saved empty list has to be told apart from settings that were never saved, which give the
    // defaults as above.
    QVERIFY(LoadHighlightRules().isEmpty());
    QVERIFY(ui.errors.isEmpty());
}

QTEST_MAIN(HighlightRulesTest)
#include "HighlightRulesTest.moc"
