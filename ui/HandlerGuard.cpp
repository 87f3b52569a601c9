/*
 * Runs a callable and turns what it throws into a modal message box, or into silence for cancelled
 * work. runGuarded picks the message by the exception's type and hands it to showErrorBox, which
 * blocks until the box is closed.
 */
#include "ui/HandlerGuard.h"

#include "platform/PlatformError.h"
#include "platform/WorkProgress.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <new>

void showErrorBox(QWidget* parent, const QString& message, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}

void runGuarded(QWidget* window, const std::function<void()>& handler) noexcept {
    // The catch clauses are tried from top to bottom, so std::bad_alloc has to stand before
    // std::exception, its base, to get its own message.
    try {
        handler();
    } catch (const PlatformError& error) {
        showErrorBox(window, error.text(), error.detail());
    } catch (const std::bad_alloc&) {
        showErrorBox(window, QStringLiteral("Out of memory"));
    } catch (const WorkCancelled&) {
        // Cancelled work ends like failed work, without a message.
    } catch (const std::exception& error) {
        showErrorBox(window, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showErrorBox(window, QStringLiteral("An unexpected error occurred."));
    }
}
