#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QKeyEvent;

// The order Tab and Shift+Tab follow through a window's controls, round and
// round, passing over those hidden or disabled. A window keeps its own
// chain instead of the toolkit's, which loses its way around compound
// controls such as a page control and its tabs.
class FocusChain {
public:
    FocusChain() = default;
    explicit FocusChain(const std::vector<QWidget*>& controls);

    // Moves the focus on from the control that holds it, or from the one
    // that holds it inside; false when the focus is outside the chain.
    bool move(bool next) const;

private:
    std::vector<QPointer<QWidget>> controls_;
};

// Enter or Return on a focused button presses it, as Space does; true
// when the key was so used.
bool pressFocusedButton(const QKeyEvent& key);
