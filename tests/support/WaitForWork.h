#pragma once

#include <QTest>

// Turns the event loop until the window's work off the UI thread has ended
// and its result is shown.
template <class Window> void waitForWork(const Window& window) {
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 20000);
}
