/*
 * Runs a modal folder picker and passes its events to the request's callback through the Window
 * interface. On Windows the shell's dialog calls browseCallback, which wraps the window handle
 * anew for each message. Elsewhere FolderDialog is both the Qt dialog and the Window handed to the
 * callback. Either way the callback runs while browse() is still waiting, and the Window must not
 * be kept after that.
 */
#include "platform/FolderPicker.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef Q_OS_WIN
#include <QDir>
#include <QWidget>
#include <shlobj.h>
#include <windows.h>
#else
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#endif

namespace FolderPicker {

#ifdef Q_OS_WIN

namespace {

// Adapts the shell dialog's handle, which it does not own, to the Window interface. SendMessageW
// returns only once the message is handled, so the strings passed need to live no longer than the
// call.
class ShellWindow : public Window {
public:
    explicit ShellWindow(HWND window)
        : window_(window) {}
    QRect rect() const override {
        RECT r{};
        GetWindowRect(window_, &r);
        // RECT's right and bottom lie just outside the window, while QRect's corner is its last
        // pixel: left 0 and right 100 must give a last x of 99 for a width of 100.
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    void moveToTop(QPoint position) override {
        SetWindowPos(window_, HWND_TOP, position.x(), position.y(), 0, 0, SWP_NOSIZE);
    }
    void setTitle(const QString& title) override {
        SendMessageW(window_, WM_SETTEXT, 0, LPARAM(title.utf16()));
    }
    void selectFolder(const QString& path) override {
        const QString native = QDir::toNativeSeparators(path);
        SendMessageW(window_, BFFM_SETSELECTIONW, TRUE, LPARAM(native.utf16()));
    }
    void enableOk(bool enabled) override {
        SendMessageW(window_, BFFM_ENABLEOK, 0, enabled ? 1 : 0);
    }

private:
    HWND window_;
};

QString pathOf(PCIDLIST_ABSOLUTE item) {
    // Starts zeroed, so that an item without a file-system path comes out as an empty string.
    wchar_t buffer[MAX_PATH] = {};
    SHGetPathFromIDListW(item, buffer);
    return QString::fromWCharArray(buffer);
}

int CALLBACK browseCallback(HWND window, UINT message, LPARAM value, LPARAM data) {
    // The pointer that browse() put into lParam; the request outlives the dialog, so it stays
    // valid here.
    const Callback& callback = *reinterpret_cast<const Callback*>(data);
    ShellWindow picker(window);
    // Only a selection change carries an item list in value; for other messages the path stays
    // empty.
    const QString path =
        message == BFFM_SELCHANGED && value ? pathOf(PCIDLIST_ABSOLUTE(value)) : QString();
    if (callback)
        callback(picker, Message(message), path);
    return 0;
}

} // namespace

std::optional<Choice> browse(const Request& request) {
    // BROWSEINFOW keeps just a pointer to the text, so this copy must live until the dialog
    // returns.
    const std::wstring title = request.userMessage.toStdWString();
    BROWSEINFOW info{};
    info.hwndOwner = request.owner ? HWND(request.owner->winId()) : nullptr;
    info.lpszTitle = title.c_str();
    info.ulFlags = request.flags;
    info.lpfn = browseCallback;
    info.lParam = LPARAM(&request.callback);
    CoInitialize(nullptr);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return std::nullopt;
    // The path must be read before the item list is freed, which is this function's duty once the
    // shell has returned it.
    const Choice choice{pathOf(chosen), info.iImage};
    CoTaskMemFree(chosen);
    return choice;
}

QRect workArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
}

#else

namespace {

// Qt's folder dialog with the instruction text above the tree and an OK
// button that a veto may disable: a disabled OK also refuses Enter.
class FolderDialog : public QFileDialog, public Window {
public:
    FolderDialog(const Request& request)
        : QFileDialog(request.owner)
        , callback_(request.callback) {
        setObjectName(QStringLiteral("FolderPicker"));
        // The widget-based dialog is required: insertInstruction() and okButton() reach into its
        // layout and its child widgets, which a native dialog would not show.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::ShowDirsOnly);
        setFileMode(QFileDialog::Directory);
        setAcceptMode(QFileDialog::AcceptOpen);
        insertInstruction(request.userMessage);
        // Highlighting a folder and entering one both count as a selection change.
        connect(this, &QFileDialog::currentChanged, this, &FolderDialog::selectionChanged);
        connect(this, &QFileDialog::directoryEntered, this, &FolderDialog::selectionChanged);
    }

    QRect rect() const override { return frameGeometry(); }
    void moveToTop(QPoint position) override {
        move(position);
        raise();
    }
    void setTitle(const QString& title) override { setWindowTitle(title); }
    void selectFolder(const QString& path) override { setDirectory(path); }
    void enableOk(bool enabled) override {
        // Remembered apart from the button, because accept() and selectionChanged() consult it
        // later.
        okEnabled_ = enabled;
        if (QPushButton* ok = okButton())
            ok->setEnabled(enabled);
    }

    void accept() override {
        if (okEnabled_)
            QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        // A show event can come more than once, but the callback must hear of the start only once.
        if (!initialized_) {
            initialized_ = true;
            // Once the window system has placed it, as the shell does.
            QTimer::singleShot(0, this, [this] { tell(BFFM_INITIALIZED, QString()); });
        }
    }

private:
    void selectionChanged(const QString& path) {
        // The callback goes first, as it may call enableOk() and so change the state that is
        // applied to the button below.
        tell(BFFM_SELCHANGED, path);
        // The dialog re-enables its button on its own updates; the veto wins.
        if (QPushButton* ok = okButton())
            ok->setEnabled(okEnabled_);
    }

    void tell(Message message, const QString& path) {
        if (callback_)
            callback_(*this, message, path);
    }

    QPushButton* okButton() const {
        // Found by the name Qt gives it inside the dialog; callers must be ready for null.
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    }

    // Moves every row of the dialog's grid one down and puts the text on top.
    void insertInstruction(const QString& text) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid || text.isEmpty())
            return;
        struct Placed {
            QLayoutItem* item;
            int row, column, rowSpan, columnSpan;
        };
        QList<Placed> placed;
        // Runs backwards because takeAt() closes the gap: removing item 2 of 0 to 2 leaves 0 and 1
        // where they were. The position must be read before the item is taken, and the grid is
        // emptied before anything is put back, so old and new rows never mix.
        for (int i = grid->count() - 1; i >= 0; --i) {
            Placed p{nullptr, 0, 0, 0, 0};
            grid->getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
            p.item = grid->takeAt(i);
            placed.append(p);
        }
        for (const Placed& p : placed)
            grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("UserMessage"));
        label->setWordWrap(true);
        // Row 0 is free now, and the label spans the full width.
        grid->addWidget(label, 0, 0, 1, grid->columnCount());
    }

    Callback callback_;
    bool okEnabled_ = true;
    bool initialized_ = false;
};

} // namespace

std::optional<Choice> browse(const Request& request) {
    FolderDialog dialog(request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // value(0) gives an empty path if the list is empty; the image index keeps its default of 0.
    return Choice{dialog.selectedFiles().value(0)};
}

QRect workArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the result is a null rectangle.
    return screen ? screen->availableGeometry() : QRect();
}

#endif

} // namespace FolderPicker
