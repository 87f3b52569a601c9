/*
 * Runs a load on its own thread while a nested event loop keeps the UI thread answering, and
 * returns to the caller only when the load has ended. The worker reports through reading() and
 * addBytes(), and a timer on the UI thread polls that state for the progress window. Cancelling
 * only sets a flag, which the load has to look at itself.
 */
#include "ui/BackgroundLoad.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <thread>

namespace {

constexpr int ProgressDelayMs = 500;
constexpr int ProgressRefreshMs = 100;

// Holds back what the user does to one window, so nothing in it changes
// under the load; other windows (a message box, the progress) still answer.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* window)
        : window_(window->window()) {
        // Installed on the application, the filter also sees events meant for other windows, which
        // is why eventFilter() compares the window.
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // Objects that are not widgets pass; the event is stopped when it reaches a widget of the
        // held window.
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == window_;
    }

private:
    QWidget* window_;
};

} // namespace

BackgroundLoad::BackgroundLoad(QWidget* window)
    : window_(window) {}

void BackgroundLoad::run(const std::function<void()>& work) {
    InputBlocker blocker(window_);
    QEventLoop loop;
    std::exception_ptr failure;

    std::unique_ptr<QProgressDialog> progress;
    QTimer refresh;
    refresh.setInterval(ProgressRefreshMs);
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        // Not over a message the load is waiting on.
        const QWidget* modal = QApplication::activeModalWidget();
        // The check applies only until the progress window exists; after that each tick updates
        // it.
        if (!progress && modal && modal != window_->window())
            return;
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(window_);
            progress->setObjectName(QStringLiteral("LoadProgress"));
            progress->setWindowTitle(window_->windowTitle());
            // The timer has already done the waiting, and the dialog must not reset or close
            // itself on its value.
            progress->setMinimumDuration(0);
            progress->setAutoReset(false);
            progress->setAutoClose(false);
            QObject::connect(progress.get(), &QProgressDialog::canceled, [this] { cancel(); });
        }
        const Snapshot now = snapshot();
        // A range of 0 to 0 would show a busy bar, and the index is -1 until the first reading().
        progress->setMaximum(std::max(now.count, 1));
        progress->setValue(std::max(now.index, 0));
        progress->setLabelText(progressText());
        progress->show();
    });
    // With refresh as the context, the shot is dropped if the load ends and refresh is destroyed
    // within the delay.
    QTimer::singleShot(ProgressDelayMs, &refresh, [&refresh] { refresh.start(); });

    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept and
            // thrown again by the caller's thread.
            failure = std::current_exception();
        }
        // Queued, so that a load that ends before exec() still stops the loop; a direct quit() at
        // that point would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // After the join nothing writes to failure any more, so it can be read without a lock.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundLoad::runOnUiThread(QWidget* context, const std::function<void()>& f) {
    // A blocking queued call to the thread it is made from would deadlock.
    if (QThread::currentThread() == context->thread()) {
        f();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        context,
        [&] {
            try {
                f();
            } catch (...) {
                // Carried back to the waiting thread, since an exception must not pass through
                // Qt's event loop.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundLoad::reading(const QString& name, int index, int count) {
    // One lock covers all three fields, so a snapshot never pairs one item's name with another's
    // index.
    std::lock_guard lock(mutex_);
    name_ = name;
    index_ = index;
    count_ = count;
}

void BackgroundLoad::addBytes(qint64 bytes) {
    bytes_ += bytes;
}

BackgroundLoad::Snapshot BackgroundLoad::snapshot() const {
    std::lock_guard lock(mutex_);
    return {name_, index_, count_};
}

QString BackgroundLoad::progressText() const {
    const Snapshot now = snapshot();
    if (now.index < 0)
        return QStringLiteral("Starting ...");
    const QString read = QLocale().formattedDataSize(bytes_.load(), 1, QLocale::DataSizeSIFormat);
    // The index counts from 0, so index 2 of 5 reads "3 of 5".
    return QStringLiteral("Reading %1 (%2 of %3)\n%4 read")
        .arg(now.name)
        .arg(now.index + 1)
        .arg(now.count)
        .arg(read);
}
