#pragma once

#include "platform/FolderPicker.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

enum TShBrowseOption {
    sboBrowseForComputer,
    sboBrowseForPrinter,
    sboBrowseIncludeFiles,
    sboBrowseIncludeURLs,
    sboDontGoBelowDomain,
    sboEditBox,
    sboNewDialogStyle,
    sboNoNewFolderButton,
    sboReturnFSAncestors,
    sboReturnOnlyFSDirs,
    sboShareable,
    sboStatusText,
    sboUAHint,
    sboUseNewUI,
    sboValidate,
};

// A set of options, one bit per ordinal.
class TShBrowseOptions {
public:
    TShBrowseOptions() = default;
    TShBrowseOptions(std::initializer_list<TShBrowseOption> options) {
        for (TShBrowseOption option : options)
            bits_ = std::uint16_t(bits_ | (1u << option));
    }
    bool contains(TShBrowseOption option) const { return bits_ & (1u << option); }
    bool operator==(const TShBrowseOptions&) const = default;

private:
    std::uint16_t bits_ = 0;
};

class TShBrowse;
// A veto on each selection: false disables the picker's OK button.
using TFolderCheck = std::function<bool(TShBrowse* Sender, const QString& Folder)>;

// Asks the user for a folder with the platform's folder picker, centred in
// the work area, titled, opened at a given folder, with an optional veto.
class TShBrowse {
public:
    TShBrowse();

    void setCaption(const QString& Caption) { FCaption = Caption; }
    QString Folder() const { return FFolder; }
    void setFolderCheck(TFolderCheck FolderCheck) { FFolderCheck = std::move(FolderCheck); }
    void setInitFolder(const QString& InitFolder) { FInitFolder = InitFolder; }
    void setLeft(int Left) { FLeft = Left; }
    TShBrowseOptions Options() const { return FOptions; }
    void setOptions(const TShBrowseOptions& Options);
    int SelIconIndex() const { return FSelIconIndex; }
    void setTop(int Top) { FTop = Top; }
    QString UNCFolder() const;
    void setUserMessage(const QString& UserMessage) { FUserMessage = UserMessage; }

    // The picker's flags that the options give.
    std::uint32_t winFlags() const { return WinFlags; }

    // Shows the picker modally; true when the user confirmed a folder.
    bool Execute();

    void HandleBrowseMessage(FolderPicker::Window& window, FolderPicker::Message message,
                             const QString& path);
    static QString UNCErrorText(int code);
    // Where a window of this size stands centred in the work area.
    static QPoint centredIn(const QRect& workArea, const QSize& size);

private:
    QString FCaption;
    QString FFolder;
    TFolderCheck FFolderCheck;
    QString FInitFolder;
    int FLeft = 0;
    TShBrowseOptions FOptions;
    int FSelIconIndex = 0;
    int FTop = 0;
    QString FUserMessage;
    std::uint32_t WinFlags = 0;
};
