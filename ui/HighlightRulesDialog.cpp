/*
 * Edits a working copy of the rules, in which row i of RuleList stands for rules_[i]. Adding,
 * removing, moving and recolouring change rules_ first and then call showRules, which rebuilds the
 * list, selects a row and has showRule fill the fields. Changes in the fields go the other way,
 * through editRule, into the current rule and its entry. The showing_ flag keeps the two
 * directions apart, so that filling the fields isn't taken for an edit.
 */
#include "ui/HighlightRulesDialog.h"

#include "ui/RuleColours.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A rule with the text abc on the Type field with case on reads "abc (Type, match case)". The
// arg() call with several arguments replaces the markers in one pass, so a "%2" typed into a
// rule's text stays as it is.
QString describe(const HighlightRule& rule) {
    return QStringLiteral("%1 (%2%3)")
        .arg(rule.text,
             rule.field == HighlightRule::Field::Type ? QStringLiteral("Type")
                                                      : QStringLiteral("whole line"),
             rule.matchCase ? QStringLiteral(", match case") : QString());
}

} // namespace

HighlightRulesDialog::HighlightRulesDialog(const HighlightRules& rules, QWidget* parent)
    : QDialog(parent)
    , rules_(rules.rules()) {
    setWindowTitle(Caption);

    RuleList = new QListWidget(this);
    RuleList->setAccessibleName(QStringLiteral("Rules, first match wins"));
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    RemoveBtn = new QPushButton(QStringLiteral("&Remove"), this);
    UpBtn = new QPushButton(QStringLiteral("Move &Up"), this);
    DownBtn = new QPushButton(QStringLiteral("Move &Down"), this);

    TextEdit = new QLineEdit(this);
    MatchCaseCB = new QCheckBox(QStringLiteral("&Match case"), this);
    FieldBox = new QComboBox(this);
    // The order matters: showRule and editRule take index 0 for Type and 1 for the whole line.
    // PaintBox works alike, with Background at 0.
    FieldBox->addItems({QStringLiteral("Type"), QStringLiteral("Whole line")});
    PaintBox = new QComboBox(this);
    PaintBox->addItems({QStringLiteral("Background"), QStringLiteral("Text")});
    ColourBtn = new QPushButton(QStringLiteral("&Colour..."), this);

    auto* fields = new QFormLayout;
    auto* textLabel = new QLabel(QStringLiteral("&Text:"), this);
    textLabel->setBuddy(TextEdit);
    fields->addRow(textLabel, TextEdit);
    fields->addRow(QString(), MatchCaseCB);
    auto* fieldLabel = new QLabel(QStringLiteral("&Look in:"), this);
    fieldLabel->setBuddy(FieldBox);
    fields->addRow(fieldLabel, FieldBox);
    auto* paintLabel = new QLabel(QStringLiteral("&Paint as:"), this);
    paintLabel->setBuddy(PaintBox);
    fields->addRow(paintLabel, PaintBox);
    fields->addRow(QString(), ColourBtn);

    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {AddBtn, RemoveBtn, UpBtn, DownBtn})
        listButtons->addWidget(b);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RuleList);
    layout->addLayout(listButtons);
    layout->addLayout(fields);
    layout->addWidget(box);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(RuleList, &QListWidget::currentRowChanged, this, [this] { showRule(); });
    // textEdited comes from the user's typing and not from setText, but toggled and
    // currentIndexChanged also fire when code sets the control; for those editRule checks
    // showing_.
    connect(TextEdit, &QLineEdit::textEdited, this, [this] { editRule(); });
    connect(MatchCaseCB, &QCheckBox::toggled, this, [this] { editRule(); });
    connect(FieldBox, &QComboBox::currentIndexChanged, this, [this] { editRule(); });
    connect(PaintBox, &QComboBox::currentIndexChanged, this, [this] { editRule(); });
    connect(ColourBtn, &QPushButton::clicked, this, [this] {
        const int i = RuleList->currentRow();
        if (i < 0)
            return;
        const QColor colour = QColorDialog::getColor(QColor::fromRgb(QRgb(rules_[i].rgb)), this,
                                                     QStringLiteral("Colour of the rule"));
        // A cancelled colour dialog returns an invalid colour, and the rule then keeps its own.
        if (colour.isValid())
            chooseColour(colour);
    });
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        // The new rule goes below the current one: with row 2 selected it is inserted at 3. With
        // no selection the row is -1, which gives 0, the top.
        const int at = RuleList->currentRow() + 1;
        rules_.insert(at, HighlightRule{QStringLiteral("text"), false, HighlightRule::Field::Line,
                                        HighlightRule::Paint::Background, 0xF4A259});
        showRules(at);
        TextEdit->setFocus();
        // With the sample text selected, the first key typed replaces it.
        TextEdit->selectAll();
    });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] {
        const int i = RuleList->currentRow();
        if (i < 0)
            return;
        rules_.removeAt(i);
        // The selection stays on the same row, which now holds the following rule, or steps back
        // at the end: removing row 2 of 3 leaves two rules and selects row 1. Removing the sole
        // rule gives -1, no selection.
        showRules(std::min(i, int(rules_.size()) - 1));
    });
    connect(UpBtn, &QPushButton::clicked, this, [this] { move(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { move(1); });

    showRules(rules_.isEmpty() ? -1 : 0);
    resize(420, 360);
}

void HighlightRulesDialog::chooseColour(QColor colour) {
    const int i = RuleList->currentRow();
    if (i < 0)
        return;
    // The mask drops the alpha byte, so 0xFFF4A259 is stored as 0xF4A259.
    rules_[i].rgb = colour.rgb() & 0xFFFFFF;
    showRules(i);
}

void HighlightRulesDialog::showRules(int current) {
    showing_ = true;
    RuleList->clear();
    for (const HighlightRule& rule : rules_) {
        auto* item = new QListWidgetItem(RuleList);
        showRuleIn(item, rule);
    }
    showing_ = false;
    RuleList->setCurrentRow(current);
    // setCurrentRow signals just when the row changes. With an empty list it is -1 before and
    // after, so without this call the fields would stay enabled after the last rule is removed.
    showRule();
}

void HighlightRulesDialog::showRule() {
    const int i = RuleList->currentRow();
    // With no row selected the controls are disabled, and the fields keep their last contents.
    const bool any = i >= 0 && i < rules_.size();
    for (QWidget* w : std::initializer_list<QWidget*>{TextEdit, MatchCaseCB, FieldBox, PaintBox,
                                                      ColourBtn, RemoveBtn})
        w->setEnabled(any);
    UpBtn->setEnabled(any && i > 0);
    DownBtn->setEnabled(any && i + 1 < rules_.size());
    if (!any)
        return;
    // Without the flag, setChecked would run editRule while the two combo boxes still show the
    // previous rule, and their values would overwrite this one.
    showing_ = true;
    const HighlightRule& rule = rules_[i];
    TextEdit->setText(rule.text);
    MatchCaseCB->setChecked(rule.matchCase);
    FieldBox->setCurrentIndex(rule.field == HighlightRule::Field::Type ? 0 : 1);
    PaintBox->setCurrentIndex(rule.paint == HighlightRule::Paint::Background ? 0 : 1);
    showing_ = false;
}

void HighlightRulesDialog::editRule() {
    const int i = RuleList->currentRow();
    if (showing_ || i < 0)
        return;
    HighlightRule& rule = rules_[i];
    // One line of text: a rule is stored as one line.
    rule.text = TextEdit->text()
                    .replace(QLatin1Char('\n'), QLatin1Char(' '))
                    .replace(QLatin1Char('\r'), QLatin1Char(' '));
    rule.matchCase = MatchCaseCB->isChecked();
    rule.field =
        FieldBox->currentIndex() == 0 ? HighlightRule::Field::Type : HighlightRule::Field::Line;
    rule.paint = PaintBox->currentIndex() == 0 ? HighlightRule::Paint::Background
                                               : HighlightRule::Paint::Text;
    // Just this entry is refreshed. showRules would set the text field again and move its cursor
    // while the user types.
    showRuleIn(RuleList->item(i), rule);
}

// An entry reads as the list paints the rows the rule matches.
void HighlightRulesDialog::showRuleIn(QListWidgetItem* item, const HighlightRule& rule) const {
    item->setText(describe(rule));
    const RowColours colours = rowColoursOf(rule, RuleList->palette());
    // An empty brush takes back a colour set earlier, as when a rule changes from painting the
    // background to painting the text.
    item->setBackground(colours.background.isValid() ? QBrush(colours.background) : QBrush());
    item->setForeground(colours.text.isValid() ? QBrush(colours.text) : QBrush());
}

void HighlightRulesDialog::move(int by) {
    const int i = RuleList->currentRow();
    const int to = i + by;
    // Row 0 moved by -1 gives -1, and the last row moved by 1 gives the size; both are left where
    // they are.
    if (i < 0 || to < 0 || to >= rules_.size())
        return;
    rules_.swapItemsAt(i, to);
    // Selecting the target row keeps the moved rule current, so pressing the button again carries
    // it further.
    showRules(to);
}
