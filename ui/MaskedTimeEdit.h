#pragma once

#include <QClipboard>
#include <QLineEdit>

// An edit for a time in the shape "0000-00-00 00:00:00": fourteen digit
// positions between fixed characters that typing steps over. An unfilled
// position shows "_" and reads as a space. Leaving the edit after a change
// while a position is unfilled is refused; Escape after a change restores the
// text it had when it received the focus.
//
// QLineEdit's own input mask refuses the fixed characters instead of jumping
// past them and reads unfilled positions as nothing, so this edit keeps its
// text itself and lets QLineEdit only show it and move the caret.
class MaskedTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int Length = 19;
    static inline const QString InvalidInput =
        QStringLiteral("Invalid input value.  Use escape key to abandon changes");

    explicit MaskedTimeEdit(QWidget* parent = nullptr);

    // Always Length characters, a space in every unfilled digit position.
    QString timeText() const { return value_; }
    // Not a change by the user. A space in a digit position leaves it unfilled.
    void setTimeText(const QString& text);

    // Changed by the user since the edit received the focus.
    bool changedByUser() const { return changed_; }
    bool isComplete() const;

    // Narrows the font, where it is wider than the one the edit's width was
    // made for, so that a whole time stays in sight.
    void fitFontToWidth();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool canLeave() const { return !changed_ || isComplete(); }
    void refuseLeaving();

    // Each operation works on the text as the user sees it: the caret and
    // the selection of QLineEdit.
    void typeText(QStringView text);
    void blankBackward();
    void blankForward();
    void cutSelection();
    void paste(QClipboard::Mode mode);
    void userEdit(const QString& value, int caret);
    void display(const QString& value, int caret);

    QString value_;
    QString onFocus_;
    bool changed_ = false;
    bool returning_ = false;
    bool swallowingClick_ = false;
};
