/*
 * Wraps one run of the folder picker and keeps its outcome. The options are turned into flags when
 * they are set, and Execute hands these over with a callback. Through that callback the picker
 * reports its start, where the window is placed, titled and pointed at the initial folder, and its
 * selection changes, where the folder check may disable OK. A confirmed choice ends up in FFolder,
 * which UNCFolder translates on request.
 */
#include "ui/ShBrowseU.h"

#include "platform/UniversalName.h"

namespace {

// The shell flag each option adds, by ordinal.
constexpr std::uint32_t OptionFlags[] = {
    0x1000, // sboBrowseForComputer
    0x2000, // sboBrowseForPrinter
    0x4000, // sboBrowseIncludeFiles
    0x0080, // sboBrowseIncludeURLs
    0x0002, // sboDontGoBelowDomain
    0x0010, // sboEditBox
    0x0040, // sboNewDialogStyle
    0,      // sboNoNewFolderButton
    0x0008, // sboReturnFSAncestors
    0x0001, // sboReturnOnlyFSDirs
    0x8000, // sboShareable
    0x0004, // sboStatusText
    0,      // sboUAHint
    0x0040, // sboUseNewUI: the new dialog style alone
    0x0020, // sboValidate
};
// The table is indexed by the option's ordinal, so a new option needs its entry at the same place
// in the enum and here.
static_assert(std::size(OptionFlags) == sboValidate + 1);

// A path as the shell gives it, without the blanks and control characters
// around it.
QString pathFromPicker(const QString& path) {
    // Everything up to code 32 is cut at both ends, while blanks inside stay: " C:\My Files" and a
    // line end gives "C:\My Files". A path of blanks alone becomes empty.
    qsizetype first = 0, last = path.size();
    while (first < last && path[first].unicode() <= 32)
        ++first;
    while (last > first && path[last - 1].unicode() <= 32)
        --last;
    return path.mid(first, last - first);
}

} // namespace

TShBrowse::TShBrowse()
    : FCaption(QStringLiteral("Browse for Folder"))
    , FUserMessage(QStringLiteral("Select folder")) {}

void TShBrowse::setOptions(const TShBrowseOptions& Options) {
    if (Options == FOptions)
        return;
    FOptions = Options;
    // Built up from zero, since two options share the flag 0x0040 and dropping one of them must
    // not clear it for the other.
    WinFlags = 0;
    for (int option = 0; option <= sboValidate; ++option)
        if (Options.contains(TShBrowseOption(option)))
            WinFlags |= OptionFlags[option];
}

bool TShBrowse::Execute() {
    // Never an owner window: the picker of an earlier Execute is gone.
    FolderPicker::Request request;
    request.userMessage = FUserMessage;
    request.flags = WinFlags;
    request.callback = [this](FolderPicker::Window& window, FolderPicker::Message message,
                              const QString& path) { HandleBrowseMessage(window, message, path); };
    const std::optional<FolderPicker::Choice> choice = FolderPicker::browse(request);
    // Without a choice the icon index keeps its earlier value.
    if (!choice)
        return false;
    FSelIconIndex = choice->imageIndex;
    FFolder = pathFromPicker(choice->path);
    return true;
}

QPoint TShBrowse::centredIn(const QRect& workArea, const QSize& size) {
    // The work area's own origin counts, as it need not be at 0,0. An area 1920 wide starting at
    // 100 puts a window 400 wide at 100 + 760 = 860.
    return {workArea.left() + (workArea.width() - size.width()) / 2,
            workArea.top() + (workArea.height() - size.height()) / 2};
}

void TShBrowse::HandleBrowseMessage(FolderPicker::Window& window, FolderPicker::Message message,
                                    const QString& path) {
    switch (message) {
    case FolderPicker::BFFM_INITIALIZED:
        // Zero stands for a coordinate not set, and one such coordinate is enough to have both
        // computed. They are stored, so a later Execute uses the same position as long as both are
        // nonzero.
        if (FLeft == 0 || FTop == 0) {
            const QPoint centre = centredIn(FolderPicker::workArea(), window.rect().size());
            FLeft = centre.x();
            FTop = centre.y();
        }
        window.moveToTop({FLeft, FTop});
        if (!FCaption.isEmpty())
            window.setTitle(FCaption);
        if (!FInitFolder.isEmpty())
            window.selectFolder(FInitFolder);
        break;
    case FolderPicker::BFFM_SELCHANGED:
        if (FFolderCheck && !path.isEmpty()) {
            // Stored before the check is called, so that the check finds the same folder in
            // Sender's Folder() as in its argument.
            FFolder = pathFromPicker(path);
            window.enableOk(FFolderCheck(this, FFolder));
        }
        break;
    }
}

QString TShBrowse::UNCFolder() const {
    QString name;
    const int code = GetUniversalName(FFolder, name);
    // The error text comes back in place of the name, so a caller cannot tell the two apart by
    // type.
    return code == 0 ? name : UNCErrorText(code);
}

QString TShBrowse::UNCErrorText(int code) {
    switch (code) {
    case ERROR_NOT_SUPPORTED:
        return QStringLiteral("UNC name not supported");
    case ERROR_MORE_DATA:
        return QStringLiteral("Buffer too small");
    case ERROR_BAD_DEVICE:
        return QStringLiteral("Invalid path");
    case ERROR_CONNECTION_UNAVAIL:
        return QStringLiteral("No connection");
    case ERROR_NO_NET_OR_BAD_PATH:
        return QStringLiteral("Unrecognised path");
    case ERROR_EXTENDED_ERROR:
        return QStringLiteral("Network error");
    case ERROR_NO_NETWORK:
        return QStringLiteral("Network unavailable");
    case ERROR_NOT_CONNECTED:
        return QStringLiteral("Not connected");
    }
    return QStringLiteral("Unknown Error : %1").arg(code);
}
