#include "ui/MaskedTimeEdit.h"

#include "ui/HandlerGuard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int Length = MaskedTimeEdit::Length;
// "0" marks a digit position; everything else is a fixed character. The
// time separator is always ":", as in the event lines the bounds are
// compared with.
constexpr QStringView Layout = u"0000-00-00 00:00:00";
static_assert(Layout.size() == Length);

constexpr char16_t Unfilled = u'_';

bool isDigitPosition(qsizetype i) {
    return Layout[i] == u'0';
}

// -1 when there is none.
int nextDigitPosition(int from) {
    for (int i = std::max(from, 0); i < Length; ++i)
        if (isDigitPosition(i))
            return i;
    return -1;
}

int previousDigitPosition(int before) {
    for (int i = std::min(before, Length) - 1; i >= 0; --i)
        if (isDigitPosition(i))
            return i;
    return -1;
}

int firstUnfilledPosition(const QString& value) {
    for (int i = 0; i < Length; ++i)
        if (isDigitPosition(i) && value[i] == u' ')
            return i;
    return -1;
}

QString blanked(QString value, int from, int to) {
    for (int i = std::max(from, 0); i < std::min(to, Length); ++i)
        if (isDigitPosition(i))
            value[i] = u' ';
    return value;
}

// Where the caret goes after c is typed at caret, value taking the digit;
// -1 when c is refused.
int typeCharacter(QString& value, int caret, QChar c) {
    if (c >= u'0' && c <= u'9') {
        const int at = nextDigitPosition(caret);
        if (at < 0)
            return -1;
        value[at] = c;
        const int next = nextDigitPosition(at + 1);
        return next < 0 ? Length : next;
    }
    // The fixed character the caret has just stepped over counts as typed,
    // so a time typed in full, separators and all, fills every field.
    if (caret > 0 && !isDigitPosition(caret - 1) && Layout[caret - 1] == c)
        return caret;
    for (int i = caret; i < Length; ++i)
        if (!isDigitPosition(i))
            return Layout[i] == c ? i + 1 : -1;
    return -1;
}

// Keys that only move the caret or the selection, or copy; QLineEdit
// handles them as it always does.
bool movesOnly(QKeyEvent* event) {
    static constexpr QKeySequence::StandardKey Keys[] = {QKeySequence::MoveToNextChar,
                                                         QKeySequence::MoveToPreviousChar,
                                                         QKeySequence::MoveToNextWord,
                                                         QKeySequence::MoveToPreviousWord,
                                                         QKeySequence::MoveToStartOfLine,
                                                         QKeySequence::MoveToEndOfLine,
                                                         QKeySequence::MoveToStartOfBlock,
                                                         QKeySequence::MoveToEndOfBlock,
                                                         QKeySequence::MoveToStartOfDocument,
                                                         QKeySequence::MoveToEndOfDocument,
                                                         QKeySequence::SelectNextChar,
                                                         QKeySequence::SelectPreviousChar,
                                                         QKeySequence::SelectNextWord,
                                                         QKeySequence::SelectPreviousWord,
                                                         QKeySequence::SelectStartOfLine,
                                                         QKeySequence::SelectEndOfLine,
                                                         QKeySequence::SelectStartOfBlock,
                                                         QKeySequence::SelectEndOfBlock,
                                                         QKeySequence::SelectStartOfDocument,
                                                         QKeySequence::SelectEndOfDocument,
                                                         QKeySequence::SelectAll,
                                                         QKeySequence::Deselect,
                                                         QKeySequence::Copy};
    for (QKeySequence::StandardKey key : Keys)
        if (event->matches(key))
            return true;
    return false;
}

} // namespace

MaskedTimeEdit::MaskedTimeEdit(QWidget* parent)
    : QLineEdit(parent) {
    setMaxLength(Length);
    // Text arrives only through the keys and the clipboard, where it is
    // checked position by position.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setTimeText(QString());
}

void MaskedTimeEdit::setTimeText(const QString& text) {
    QString value(Length, u' ');
    for (int i = 0; i < Length; ++i) {
        if (!isDigitPosition(i))
            value[i] = Layout[i];
        else if (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            value[i] = text[i];
    }
    onFocus_ = value;
    changed_ = false;
    display(value, 0);
}

bool MaskedTimeEdit::isComplete() const {
    return firstUnfilledPosition(value_) < 0;
}

void MaskedTimeEdit::fitFontToWidth() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Less QLineEdit's own margins and the caret.
    const int room =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() - 5;
    QFont font = this->font();
    for (int stretch = 100; stretch >= 50; stretch -= 2) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(Layout.toString()) <= room)
            break;
    }
    if (font.stretch() < 100)
        setFont(font);
}

void MaskedTimeEdit::display(const QString& value, int caret) {
    value_ = value;
    QString shown = value;
    for (int i = 0; i < Length; ++i)
        if (isDigitPosition(i) && shown[i] == u' ')
            shown[i] = Unfilled;
    setText(shown);
    setCursorPosition(caret);
}

void MaskedTimeEdit::userEdit(const QString& value, int caret) {
    if (value != value_)
        changed_ = true;
    display(value, caret);
}

void MaskedTimeEdit::typeText(QStringView text) {
    QString value = value_;
    int caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        value = blanked(value, caret, selectionEnd());
    }
    for (QChar c : text) {
        caret = typeCharacter(value, caret, c);
        if (caret < 0) {
            QApplication::beep();
            return;
        }
    }
    userEdit(value, caret);
}

void MaskedTimeEdit::blankBackward() {
    if (hasSelectedText()) {
        userEdit(blanked(value_, selectionStart(), selectionEnd()), selectionStart());
        return;
    }
    const int at = previousDigitPosition(cursorPosition());
    if (at >= 0)
        userEdit(blanked(value_, at, at + 1), at);
}

void MaskedTimeEdit::blankForward() {
    if (hasSelectedText()) {
        userEdit(blanked(value_, selectionStart(), selectionEnd()), selectionStart());
        return;
    }
    // Steps on as typing does, so that Delete held down clears a field.
    const int at = nextDigitPosition(cursorPosition());
    if (at < 0)
        return;
    const int next = nextDigitPosition(at + 1);
    userEdit(blanked(value_, at, at + 1), next < 0 ? Length : next);
}

void MaskedTimeEdit::cutSelection() {
    if (!hasSelectedText())
        return;
    copy();
    blankForward();
}

void MaskedTimeEdit::paste(QClipboard::Mode mode) {
    const QString text = QGuiApplication::clipboard()->text(mode).trimmed();
    if (!text.isEmpty())
        typeText(text);
}

void MaskedTimeEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers commands =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->matches(QKeySequence::Cancel)) {
        if (!changed_) {
            event->ignore(); // the dialog's Cancel
            return;
        }
        changed_ = false;
        display(onFocus_, 0);
    } else if (event->matches(QKeySequence::Paste)) {
        paste(QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Cut)) {
        cutSelection();
    } else if (event->key() == Qt::Key_Backspace && !commands) {
        blankBackward();
    } else if (event->key() == Qt::Key_Delete && !commands) {
        blankForward();
    } else if (movesOnly(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    } else if (!commands && !event->text().isEmpty() && event->text()[0].isPrint()) {
        typeText(event->text());
    } else {
        // Enter goes on to the dialog's default button; the other keys that
        // would edit the text (undo, word and line deletes) do nothing here.
        event->ignore();
        return;
    }
    event->accept();
}

void MaskedTimeEdit::focusInEvent(QFocusEvent* event) {
    // Coming back from another window, or from the report of a refused
    // leave, is not receiving the focus anew.
    const Qt::FocusReason reason = event->reason();
    if (!returning_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        onFocus_ = value_;
        changed_ = false;
    }
    QLineEdit::focusInEvent(event);
}

void MaskedTimeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::MouseFocusReason && !canLeave() && !swallowingClick_) {
        // The click that took the focus away is dropped, so that it cannot
        // press "Ok" or "Cancel"; the refusal follows once it is gone.
        swallowingClick_ = true;
        qApp->installEventFilter(this);
        QMetaObject::invokeMethod(this, &MaskedTimeEdit::refuseLeaving, Qt::QueuedConnection);
    }
}

bool MaskedTimeEdit::eventFilter(QObject* watched, QEvent* event) {
    if (swallowingClick_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

bool MaskedTimeEdit::focusNextPrevChild(bool next) {
    if (canLeave())
        return QLineEdit::focusNextPrevChild(next);
    refuseLeaving();
    return true;
}

void MaskedTimeEdit::refuseLeaving() {
    if (swallowingClick_) {
        qApp->removeEventFilter(this);
        swallowingClick_ = false;
    }
    QApplication::beep();
    // Back first, so that the report's box returns the focus here; and the
    // window asks for it again, where nothing hands it back after the box.
    returning_ = true;
    setFocus(Qt::OtherFocusReason);
    returning_ = false;
    showErrorBox(window(), InvalidInput);
    window()->activateWindow();
    setCursorPosition(firstUnfilledPosition(value_));
}

void MaskedTimeEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The X selection is pasted by the middle button; it goes through the
    // same checks as typing.
    if (event->button() == Qt::MiddleButton) {
        if (QGuiApplication::clipboard()->supportsSelection())
            paste(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void MaskedTimeEdit::contextMenuEvent(QContextMenuEvent* event) {
    // QLineEdit's own menu would edit the text behind the positions' backs.
    QMenu menu(this);
    const bool selected = hasSelectedText();
    menu.addAction(QStringLiteral("Cut"), this, &MaskedTimeEdit::cutSelection)
        ->setEnabled(selected);
    menu.addAction(QStringLiteral("Copy"), this, &QLineEdit::copy)->setEnabled(selected);
    menu.addAction(QStringLiteral("Paste"), this, [this] { paste(QClipboard::Clipboard); });
    menu.addAction(QStringLiteral("Delete"), this, &MaskedTimeEdit::blankForward)
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, &QLineEdit::selectAll);
    menu.exec(event->globalPos());
}
