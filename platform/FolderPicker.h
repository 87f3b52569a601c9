#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The platform's folder picker, as the folder browser drives it: modal, with
// the instruction text above the folder tree, and a callback that hears when
// the picker window is up and when the selection changes, and may then move
// it, title it, select a folder and enable or disable its OK button. On
// Windows it is the shell's picker; elsewhere Qt's own folder dialog.
namespace FolderPicker {

// The picker's messages to the callback, numbered as the shell numbers them.
enum Message : unsigned { BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2 };

// The picker window while it runs.
class Window {
public:
    virtual ~Window() = default;
    // Outer rectangle in screen pixels.
    virtual QRect rect() const = 0;
    // Moves it, size kept, and raises it to the top.
    virtual void moveToTop(QPoint position) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void selectFolder(const QString& path) = 0;
    virtual void enableOk(bool enabled) = 0;
};

// path is the newly selected folder's with BFFM_SELCHANGED, else empty.
using Callback = std::function<void(Window& window, Message message, const QString& path)>;

struct Request {
    QWidget* owner = nullptr;
    QString userMessage;
    unsigned flags = 0; // the shell's BIF_ flags; Qt's dialog has no use for them
    Callback callback;
};

struct Choice {
    // Empty for an item that has no file-system path, as the shell's
    // virtual folders.
    QString path;
    int imageIndex = 0;
};

// The chosen folder, or nothing when the user cancelled.
std::optional<Choice> browse(const Request& request);

// The work area of the primary screen: the screen less its task bars.
QRect workArea();

} // namespace FolderPicker
