#pragma once

#include "events/HighlightRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Edits the list's highlight rules: add, remove and reorder them (the first
// a row matches gives its colour), and set each one's text, case, field and
// colour. OK hands the rules back through rules(); Cancel keeps the old.
class HighlightRulesDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Highlight Rules");

    explicit HighlightRulesDialog(const HighlightRules& rules, QWidget* parent = nullptr);

    HighlightRules rules() const { return HighlightRules(rules_); }

    QListWidget* RuleList;
    QLineEdit* TextEdit;
    QCheckBox* MatchCaseCB;
    QComboBox* FieldBox;
    QComboBox* PaintBox;
    QPushButton* ColourBtn;
    QPushButton* AddBtn;
    QPushButton* RemoveBtn;
    QPushButton* UpBtn;
    QPushButton* DownBtn;

    // The colour the next chosen rule gets from "Colour..."; a seam for tests.
    void chooseColour(QColor colour);

private:
    void showRules(int current);
    void showRule();
    void showRuleIn(QListWidgetItem* item, const HighlightRule& rule) const;
    void editRule();
    void move(int by);

    QList<HighlightRule> rules_;
    bool showing_ = false; // while the fields are set from a rule
};
