/*
 * Passes the focus round a fixed list of controls and lets Enter click a focused button. The list
 * holds guarded pointers, which turn null when a widget is deleted, so entries are tested before
 * use.
 */
#include "ui/KeyboardFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

bool takesTab(const QWidget* control) {
    return control && control->isVisible() && control->isEnabled() &&
           (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

FocusChain::FocusChain(const std::vector<QWidget*>& controls)
    : controls_(controls.begin(), controls.end()) {}

bool FocusChain::move(bool next) const {
    const QWidget* focus = QApplication::focusWidget();
    const auto count = std::ptrdiff_t(controls_.size());
    std::ptrdiff_t at = -1;
    // A compound control counts as focused when a widget inside it has the focus; the first match
    // in the list wins.
    for (std::ptrdiff_t i = 0; i < count && at < 0; ++i)
        if (const QWidget* control = controls_[std::size_t(i)];
            control && focus && (control == focus || control->isAncestorOf(focus)))
            at = i;
    if (at < 0)
        return false;
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        // Adding count - step goes backwards without a negative remainder: from 1 of 5 controls,
        // Shift+Tab tries (1 + 4) % 5 = 0, then (1 + 3) % 5 = 4.
        QWidget* control = controls_[std::size_t((at + (next ? step : count - step)) % count)];
        if (takesTab(control)) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // No other control can take the focus, so it stays, but the key still counts as used.
    return true;
}

bool pressFocusedButton(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    QWidget* focused = QApplication::focusWidget();
    // Push and tool buttons only: Enter on a check box is the dialog's, not the box's.
    QAbstractButton* button = qobject_cast<QPushButton*>(focused);
    if (!button)
        button = qobject_cast<QToolButton*>(focused);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}
