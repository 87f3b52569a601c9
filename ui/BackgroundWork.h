#pragma once

#include "sources/LoadReport.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;

// One kind of work a window runs off the UI thread, on the work pool: a
// load, a listing, a filter, a find, a count, an export. The result comes
// back to the UI thread; starting the work again cancels the one before,
// whose result is then dropped. Nothing here ever waits for the work: work
// that is cancelled, or whose runner goes, is abandoned to finish on its own.
//
// Work that shows progress holds the window: the user's input to it is held
// back, a busy cursor shows, after half a second a progress window tells
// what is done and offers Cancel, and the results of other work for any
// window wait until it ends, so nothing changes under it.
class BackgroundWork : public QObject {
public:
    enum class Shows { Nothing, Progress };

    // The progress window tells "<action> <item> (i of n)" and the bytes read.
    BackgroundWork(QWidget* window, Shows shows, QString action = QStringLiteral("Reading"));
    ~BackgroundWork() override;

    // The status line texts the work reports, on the UI thread.
    std::function<void(const QString&)> onStatus;
    // Answers the work's question about a certificate, on the UI thread.
    std::function<bool(const HttpCertificate&, bool changed)> onTrust;
    // The work ended without a result: the user cancelled it, or it failed
    // and its error box was shown (work that shows nothing shows none for a
    // FileChanged).
    std::function<void()> onStopped;

    // work runs on the pool and reports to its argument; done runs on the
    // UI thread with what it gave. An error it throws shows in the window's
    // error box.
    template <class Result>
    void start(std::function<Result(LoadReport&)> work, std::function<void(Result)> done) {
        startErased([work = std::move(work),
                     done = std::move(done)](LoadReport& report) -> std::function<void()> {
            auto result = std::make_shared<Result>(work(report));
            return [done, result] { done(std::move(*result)); };
        });
    }

    // Drops the work's result; the work learns it through its report.
    void cancel();
    // The user's cancel: as cancel(), then onStopped.
    void cancelByUser();
    bool isBusy() const { return bool(ticket_); }

    // The progress window's text at this moment.
    QString progressText() const;

    class Ticket;

private:
    struct Inbox;

    void startErased(std::function<std::function<void()>(LoadReport&)> work);
    void finished(const std::shared_ptr<Ticket>& ticket, std::function<void()> deliver,
                  std::exception_ptr failure);
    void showProgress();
    void holdWindow();
    void releaseWindow();

    QWidget* window_;
    Shows shows_;
    QString action_;
    std::shared_ptr<Inbox> inbox_;
    std::shared_ptr<Ticket> ticket_;
    std::unique_ptr<QProgressDialog> progress_;
    QTimer* refresh_;
    std::unique_ptr<QObject> inputHold_;
    bool cursorShown_ = false;
};
