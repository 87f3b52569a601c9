#pragma once

#include "settings/ConnectionSettings.h"
#include "settings/SettingsUi.h"
#include "sources/LoadedEvents.h"
#include "sources/RemoteEventFiles.h"
#include "ui/BackgroundWork.h"
#include "ui/KeyboardFocus.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;

// The file selection dialog: a local folder's event log files on one page,
// the days a server offers on the other; "OK" loads the selected entries of
// the page shown into `loaded`. The dialog reads its fields and selection,
// hands them to the core as plain values, and shows what comes back; the
// listing and the load run off the UI thread.
class TFileSelectForm : public QDialog, public SettingsUi {
    Q_OBJECT
public:
    TFileSelectForm(LoadedEvents& loaded, QWidget* parent = nullptr, HttpOptions httpOptions = {});
    ~TFileSelectForm() override;

    QFrame* Panel1;
    QPushButton* AllBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QStatusBar* StatusBar1;
    QTabWidget* PageControl1;
    QWidget* LocalPage;
    QWidget* Panel2;
    QPushButton* SelectFolderBtn;
    QLabel* FolderPanel;
    QListWidget* LocalFileList;
    QWidget* RemotePage;
    QWidget* Panel3;
    QPushButton* RemoteGetBtn;
    QLabel* Label1;
    QLineEdit* IPEdit;
    QLabel* Label2;
    QLineEdit* PortEdit;
    QLabel* Label3;
    QLineEdit* APIPath;
    QCheckBox* RememberPW;
    QLineEdit* PWEdit;
    QListWidget* RemoteFileList;

    QString LastFolder() const { return LastFolder_; }
    QString statusText() const;
    // A listing or a load is under way.
    bool isWorking() const { return work_.isBusy(); }

    void OKBtnClick();
    void AllBtnClick();
    void SelectFolderBtnClick();
    // Lists a chosen folder's event log files, as after the picker.
    void showFolder(const QString& folder);
    void RemoteGetBtnClick();
    void ShowSelectionCount();

    // How a folder is listed; tests put a slow one in its place.
    using FolderListing = std::function<QStringList(const QString& folder)>;
    void setFolderListing(FolderListing listing) { listFolder_ = std::move(listing); }

    // SettingsUi
    void showError(const QString& message, const QString& detail = {}) override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct RemoteClient;

    void FormCreate();
    void showFields(const ConnectionFields& fields);
    void FormCloseQuery();
    void Panel1Resize();
    void stretchToRight(QWidget* control, int rightMargin);
    QListWidget* shownList() const;
    RemoteConnection connection() const;
    void setStatusText(const QString& text);
    void loadEnded(const LoadResult& result, bool remote);
    void daysListed(const DayList& list);

    LoadedEvents& loaded_;
    QString LastFolder_;
    ConnectionSettings settings_{*this};
    // Shared with the work, which may outlive the dialog when abandoned.
    std::shared_ptr<RemoteClient> remote_;
    FolderListing listFolder_;
    FocusChain tabOrder_;
    QLabel* statusLine_;
    BackgroundWork work_{this, BackgroundWork::Shows::Progress};
};
