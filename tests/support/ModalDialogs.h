#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

// Answers the next modal dialog of type Dialog from inside the event loop
// that shows it. Gives up after a few seconds, so a dialog that never comes
// fails the test that waited for it instead of hanging it.
template <class Dialog> void whenModal(std::function<void(Dialog*)> answer) {
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            answer(dialog);
    });
    timer->start(10);
}
