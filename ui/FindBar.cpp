/*
 * Lays out a one-row strip of find controls and turns its buttons, keys and edits into signals. A
 * listener gets findRequested or findTextChanged, reads the text and the case flag through
 * findText, and reports back through showCount, clearCount and showNotice, which just set the two
 * labels. Enter is caught by an event filter on the edit, Escape by the bar's own key handler.
 */
#include "ui/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QToolButton* addButton(QWidget* bar, const char* name, const QString& text, const QString& tip) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FindBar::FindBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);

    auto* label = new QLabel(QStringLiteral("Find:"), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setClearButtonEnabled(true);
    FindEdit->setMinimumWidth(180);
    label->setBuddy(FindEdit);
    FindNextBtn = addButton(this, "FindNextBtn", QStringLiteral("Next"),
                            QStringLiteral("Find the next row (F3, Enter)"));
    FindPreviousBtn = addButton(this, "FindPreviousBtn", QStringLiteral("Previous"),
                                QStringLiteral("Find the previous row (Shift+F3, Shift+Enter)"));
    MatchCaseCB = new QCheckBox(QStringLiteral("Match case"), this);
    MatchCaseCB->setObjectName(QStringLiteral("MatchCaseCB"));
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    NoticeLabel = new QLabel(this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    CloseFindBtn = addButton(this, "CloseFindBtn", QStringLiteral("\u2715"),
                             QStringLiteral("Close the find bar (Escape)"));

    layout->addWidget(label);
    layout->addWidget(FindEdit, 1);
    layout->addWidget(FindPreviousBtn);
    layout->addWidget(FindNextBtn);
    layout->addWidget(MatchCaseCB);
    layout->addWidget(CountLabel);
    layout->addWidget(NoticeLabel, 1);
    layout->addWidget(CloseFindBtn);

    // The filter sees the edit's keys before the edit does, so Enter can be taken with its Shift
    // state.
    FindEdit->installEventFilter(this);
    connect(FindEdit, &QLineEdit::textChanged, this, &FindBar::findTextChanged);
    // A change of case goes out as the same signal as a change of text, since either one makes an
    // earlier count out of date. The signal's bool is dropped.
    connect(MatchCaseCB, &QCheckBox::toggled, this, &FindBar::findTextChanged);
    connect(FindNextBtn, &QToolButton::clicked, this, [this] { emit findRequested(false); });
    connect(FindPreviousBtn, &QToolButton::clicked, this, [this] { emit findRequested(true); });
    connect(CloseFindBtn, &QToolButton::clicked, this, &FindBar::closeRequested);
}

FindText FindBar::findText() const {
    return {FindEdit->text(), MatchCaseCB->isChecked()};
}

// No value means that the count isn't known yet, which is kept apart from zero. A count of 1 gives
// "1 row matches", 5 gives "5 rows match".
void FindBar::showCount(std::optional<int> rows) {
    if (!rows)
        CountLabel->setText(Counting);
    else if (*rows == 0)
        CountLabel->setText(QStringLiteral("No row matches"));
    else if (*rows == 1)
        CountLabel->setText(QStringLiteral("1 row matches"));
    else
        CountLabel->setText(QStringLiteral("%1 rows match").arg(*rows));
}

void FindBar::clearCount() {
    CountLabel->clear();
}

void FindBar::showNotice(const QString& notice) {
    NoticeLabel->setText(notice);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad, so both are tested.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift leaves a non-zero mask, which becomes true and so means backwards. Returning
            // true ends the key here, and the edit doesn't handle it as well.
            emit findRequested(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // A key that the focused child ignores passes up to its parent, so Escape also arrives here
    // from controls inside the bar.
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
