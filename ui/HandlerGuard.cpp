#include "ui/HandlerGuard.h"

#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <new>

void showErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok, parent);
    box.exec();
}

void runGuarded(QWidget* window, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const PlatformError& error) {
        showErrorBox(window, error.text());
    } catch (const std::bad_alloc&) {
        showErrorBox(window, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        showErrorBox(window, QString::fromLocal8Bit(error.what()));
    }
}
