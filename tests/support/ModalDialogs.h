#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

// Answers a window as soon as find() gives it, from inside the event loop
// that is running then (a modal dialog's, or a load's). Gives up after a few
// seconds, so a window that never comes fails the test that waited for it
// instead of hanging it.
template <class Window>
void whenShown(std::function<Window*()> find, std::function<void(Window*)> answer) {
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, find, answer] {
        Window* window = find();
        if (!window && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (window)
            answer(window);
    });
    timer->start(10);
}

// Answers the next modal dialog of type Dialog.
template <class Dialog> void whenModal(std::function<void(Dialog*)> answer) {
    whenShown<Dialog>([] { return qobject_cast<Dialog*>(QApplication::activeModalWidget()); },
                      std::move(answer));
}
