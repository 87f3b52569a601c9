#pragma once

#include <QString>
#include <functional>

class QWidget;

// The error box of the program: modal, an error icon, one OK button, the
// application's name as its title; detail, the cause behind the message,
// goes in the box's details.
void showErrorBox(QWidget* parent, const QString& message, const QString& detail = {});

// Runs a handler; an error that escapes it is shown in the error box and
// goes no further, so the window stays open. The handler itself leaves its
// window as it was when it fails. Nothing thrown ends the program.
void runGuarded(QWidget* window, const std::function<void()>& handler) noexcept;

// A handler bound so that it runs guarded; signal arguments are dropped.
template <class Window> auto guarded(Window* window, void (Window::*handler)()) {
    return [window, handler] { runGuarded(window, [&] { (window->*handler)(); }); };
}
