/*
 * Runs work on a pool and brings its result back to the UI thread as a closure. Each start makes a
 * new ticket, and whatever comes back counts only while its ticket is still the runner's current
 * one. Worker threads reach the runner solely through the shared inbox, which can outlive it.
 * Runners that show progress also hold their window, and while one does, results of runners that
 * show nothing wait in a list shared by all runners.
 */
#include "ui/BackgroundWork.h"

#include "platform/PlatformError.h"
#include "platform/WorkPool.h"
#include "ui/HandlerGuard.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr int ProgressDelayMs = 500;
constexpr int ProgressRefreshMs = 100;

// Holds back what the user does to one window, so nothing in it changes
// under the work; other windows (a message box, the progress) still answer.
// Closing the window is let through: it cancels the work.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget* window)
        : window_(window->window()) {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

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
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Compares top-level windows, so the children of the held window are covered while a
        // dialog, being a window itself, still gets its input.
        return widget && widget->window() == window_;
    }

private:
    QWidget* window_;
};

// Results of other work that wait while work holding a window runs.
struct HeldResults {
    // The number of runners holding a window now; the waiting results are run when it falls to 0.
    int holding = 0;
    std::vector<std::function<void()>> waiting;
};

HeldResults& held() {
    // One instance for all runners. It has no lock because it is used on the UI thread alone.
    static HeldResults results;
    return results;
}

} // namespace

// Where the work's thread posts to the runner. The runner leaves it when it
// goes, so late work posts to nobody.
struct BackgroundWork::Inbox {
    std::mutex lock;
    BackgroundWork* runner = nullptr;

    template <class F> void post(F f) {
        // Held over both the check and the posting, so the runner cannot be destroyed between
        // them: its destructor needs the same lock to clear the pointer.
        const std::lock_guard<std::mutex> hold(lock);
        // Queued to the runner, so it is dropped if the runner goes first.
        if (BackgroundWork* to = runner)
            QMetaObject::invokeMethod(
                to, [to, f = std::move(f)] { f(to); }, Qt::QueuedConnection);
    }
};

// One start of the work: its report, and its cancel flag.
class BackgroundWork::Ticket : public LoadReport, public std::enable_shared_from_this<Ticket> {
public:
    explicit Ticket(std::shared_ptr<Inbox> inbox)
        : inbox_(std::move(inbox)) {}

    void reading(const QString& name, int index, int count) override {
        const std::lock_guard<std::mutex> hold(lock_);
        name_ = name;
        index_ = index;
        count_ = count;
    }
    void addBytes(qint64 bytes) override { bytes_ += bytes; }
    bool cancelled() const override { return cancelled_; }

    void showStatus(const QString& text) override {
        // The captured self keeps the ticket alive until the call runs, and the comparison drops
        // texts from a start that has since been cancelled or replaced.
        inbox_->post([self = shared_from_this(), text](BackgroundWork* runner) {
            if (runner->ticket_ == self && runner->onStatus)
                runner->onStatus(text);
        });
    }

    bool trustCertificate(const HttpCertificate& certificate, bool changed) override {
        inbox_->post([self = shared_from_this(), certificate, changed](BackgroundWork* runner) {
            bool trusted = false;
            if (runner->ticket_ == self && runner->onTrust) {
                const bool cursor = runner->cursorShown_;
                if (cursor)
                    QApplication::restoreOverrideCursor();
                trusted = runner->onTrust(certificate, changed);
                if (cursor)
                    QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            // Answers even when the ticket is out of date or onTrust is not set, with false, so
            // the waiting thread is not left hanging.
            self->answer(trusted);
        });
        std::unique_lock<std::mutex> hold(lock_);
        // Blocks the worker's thread, not the UI thread. Cancelling must end the wait too, because
        // a question queued to a runner that goes away is dropped and never answered.
        answered_.wait(hold, [this] { return answer_.has_value() || cancelled_; });
        // A yes that arrives together with a cancel counts as no.
        return answer_.value_or(false) && !cancelled_;
    }

    void cancel() {
        // The flag is atomic, but it is set under the lock so that a waiter which has just tested
        // its condition and is about to sleep cannot miss the wake-up.
        const std::lock_guard<std::mutex> hold(lock_);
        cancelled_ = true;
        answered_.notify_all();
    }

    struct Snapshot {
        QString name;
        int index = -1;
        int count = 0;
        qint64 bytes = 0;
    };
    Snapshot snapshot() const {
        const std::lock_guard<std::mutex> hold(lock_);
        return {name_, index_, count_, bytes_.load()};
    }

private:
    void answer(bool trusted) {
        const std::lock_guard<std::mutex> hold(lock_);
        answer_ = trusted;
        answered_.notify_all();
    }

    std::shared_ptr<Inbox> inbox_;
    mutable std::mutex lock_;
    std::condition_variable answered_;
    std::optional<bool> answer_;
    QString name_;
    int index_ = -1;
    int count_ = 0;
    std::atomic<qint64> bytes_{0};
    std::atomic<bool> cancelled_{false};
};

BackgroundWork::BackgroundWork(QWidget* window, Shows shows, QString action)
    : window_(window)
    , shows_(shows)
    , action_(std::move(action))
    , inbox_(std::make_shared<Inbox>())
    , refresh_(new QTimer(this)) {
    inbox_->runner = this;
    refresh_->setInterval(ProgressRefreshMs);
    connect(refresh_, &QTimer::timeout, this, [this] { showProgress(); });
}

BackgroundWork::~BackgroundWork() {
    {
        // Cleared before the cancel, so no further call is queued to an object being destroyed.
        // Calls already queued are dropped by Qt along with it.
        const std::lock_guard<std::mutex> hold(inbox_->lock);
        inbox_->runner = nullptr;
    }
    cancel();
}

void BackgroundWork::startErased(std::function<std::function<void()>(LoadReport&)> work) {
    // For work that shows progress this also lets go of the window, so results held back by this
    // runner alone are delivered before the new start holds it again.
    cancel();
    auto ticket = std::make_shared<Ticket>(inbox_);
    ticket_ = ticket;
    if (shows_ == Shows::Progress)
        holdWindow();
    // The task owns the ticket and the inbox and does not capture the runner, so it may go on
    // after the runner is gone.
    WorkPool::start([ticket, inbox = inbox_, work = std::move(work)] {
        std::function<void()> deliver;
        std::exception_ptr failure;
        try {
            deliver = work(*ticket);
        } catch (...) {
            failure = std::current_exception();
        }
        // Spares a useless post. A cancel that comes later than this is caught by the ticket
        // checks in finished().
        if (ticket->cancelled())
            return;
        inbox->post([ticket, deliver = std::move(deliver), failure](BackgroundWork* runner) {
            runner->finished(ticket, deliver, failure);
        });
    });
}

void BackgroundWork::finished(const std::shared_ptr<Ticket>& ticket, std::function<void()> deliver,
                              std::exception_ptr failure) {
    // The work was cancelled or started again between the post and this call.
    if (ticket != ticket_)
        return;
    const auto end = [this, ticket, deliver = std::move(deliver), failure] {
        if (ticket != ticket_)
            return; // cancelled while it waited
        // The ticket and the window are let go before anything else runs, so the error box or the
        // delivery does not appear under held input and a busy cursor, and the delivery may start
        // this runner again.
        ticket_.reset();
        releaseWindow();
        if (failure) {
            // Rethrown to sort it by type: a WorkCancelled ends silently, a FileChanged is shown
            // only by work that shows progress, and anything else is shown. The inner throw passes
            // the exception being handled on to runGuarded.
            try {
                std::rethrow_exception(failure);
            } catch (const WorkCancelled&) {
            } catch (const FileChanged&) {
                if (shows_ == Shows::Progress)
                    runGuarded(window_, [&] { throw; });
            } catch (...) {
                runGuarded(window_, [&] { throw; });
            }
            // Called for each kind of failure, also for those that showed nothing.
            if (onStopped)
                runGuarded(window_, onStopped);
            return;
        }
        runGuarded(window_, deliver);
    };
    // Nothing changes under work that holds a window, but that work itself.
    if (shows_ == Shows::Nothing && held().holding > 0) {
        // The runner may be deleted while its result waits, so the entry checks that it still
        // exists before using it.
        held().waiting.push_back([self = QPointer<BackgroundWork>(this), end] {
            if (self)
                end();
        });
        return;
    }
    end();
}

void BackgroundWork::cancel() {
    if (!ticket_)
        return;
    // Sets the flag the work reads and wakes it if it waits for a certificate answer. Dropping the
    // ticket afterwards makes late posts from it fail their comparison.
    ticket_->cancel();
    ticket_.reset();
    releaseWindow();
}

void BackgroundWork::cancelByUser() {
    // When the work has already ended there is nothing to stop, and onStopped is not called.
    if (!ticket_)
        return;
    cancel();
    if (onStopped)
        runGuarded(window_, onStopped);
}

void BackgroundWork::holdWindow() {
    // Holding twice would raise the shared count twice for a single release.
    if (inputHold_)
        return;
    inputHold_ = std::make_unique<InputHold>(window_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorShown_ = true;
    ++held().holding;
    // The work may have ended within the delay, in which case the refresh is not started.
    QTimer::singleShot(ProgressDelayMs, refresh_, [this] {
        if (ticket_)
            refresh_->start();
    });
}

void BackgroundWork::releaseWindow() {
    // Called on each way out, also by runners that never held a window; for those it does nothing.
    if (!inputHold_)
        return;
    refresh_->stop();
    if (progress_) {
        progress_->hide();
        progress_.release()->deleteLater(); // it may be what called
    }
    inputHold_.reset();
    if (cursorShown_)
        QApplication::restoreOverrideCursor();
    cursorShown_ = false;
    // With two runners holding, the first release leaves 1 and delivers nothing; the second
    // reaches 0 and runs the list.
    if (--held().holding == 0) {
        std::vector<std::function<void()>> waiting;
        // Taken out of the shared list first, because a result may run code that adds to that list
        // during the loop.
        waiting.swap(held().waiting);
        for (const auto& result : waiting)
            result();
    }
}

void BackgroundWork::showProgress() {
    if (!ticket_)
        return;
    // Not over a question the work is waiting on.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!progress_ && modal && modal != window_->window())
        return;
    if (!progress_) {
        // A small window of its own: it says what runs, and closing it cancels.
        progress_ = std::make_unique<QProgressDialog>(
            window_,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        progress_->setObjectName(QStringLiteral("WorkProgress"));
        progress_->setWindowTitle(action_ + QStringLiteral("\u2026"));
        // Blocks only the window it belongs to, so the program's other windows still answer.
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(0);
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
        connect(progress_.get(), &QProgressDialog::canceled, this, [this] { cancelByUser(); });
    }
    const Ticket::Snapshot now = ticket_->snapshot();
    // Before the first report the index is -1 and the count 0, which is shown as 0 of 1, an empty
    // bar.
    progress_->setMaximum(std::max(now.count, 1));
    progress_->setValue(std::max(now.index, 0));
    progress_->setLabelText(progressText());
    progress_->show();
}

QString BackgroundWork::progressText() const {
    if (!ticket_)
        return {};
    const Ticket::Snapshot now = ticket_->snapshot();
    if (now.index < 0)
        return QStringLiteral("Starting ...");
    // All values go into one arg() call, so a name that contains "%2" is not taken for a
    // placeholder. Index 0 of 12 reads "(1 of 12)".
    QString text = QStringLiteral("%1 %2 (%3 of %4)")
                       .arg(action_, now.name, QLocale().toString(now.index + 1),
                            QLocale().toString(now.count));
    // The line is left out until bytes have been counted, as not all work reports them.
    if (now.bytes > 0)
        text += QStringLiteral("\n%1 read")
                    .arg(QLocale().formattedDataSize(now.bytes, 1, QLocale::DataSizeSIFormat));
    return text;
}
