#pragma once

#include "settings/ConnectionSettings.h"
#include "settings/SettingsUi.h"
#include "sources/CertificateTrust.h"
#include "sources/LocalEventFiles.h"
#include "sources/LocalFilesUi.h"
#include "sources/RemoteEventFiles.h"
#include "sources/RemoteFilesUi.h"

#include <QDialog>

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
// the page shown into `loaded`. Loads and requests run away from the UI
// thread, and everything they ask of the dialog comes back to it.
class TFileSelectForm : public QDialog,
                        public LocalFilesUi,
                        public RemoteFilesUi,
                        public SettingsUi,
                        public CertificateTrust {
    Q_OBJECT
public:
    TFileSelectForm(LoadedEvents& loaded, QWidget* parent = nullptr,
                    HttpOptions httpOptions = {});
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

    QString LastFolder() const { return local_.LastFolder; }
    QString statusText() const;

    void OKBtnClick();
    void AllBtnClick();
    void SelectFolderBtnClick();
    // Lists a chosen folder's event log files, as after the picker.
    void showFolder(const QString& folder);
    void RemoteGetBtnClick();
    void ShowSelectionCount() override;

    // LocalFilesUi
    void clearLocalFiles() override;
    void addLocalFile(const QString& name) override;
    int localFileCount() const override;
    QString localFile(int index) const override;
    bool isLocalFileSelected(int index) const override;
    int localSelectedCount() const override;
    QString folderCaption() const override;
    void setFolderCaption(const QString& folder) override;

    // RemoteFilesUi
    QString ipAddressText() const override;
    QString filePortText() const override;
    QString apiPathText() const override;
    QString apiPasswordText() const override;
    void clearRemoteFiles() override;
    void addRemoteFile(const QString& name) override;
    int remoteFileCount() const override;
    QString remoteFile(int index) const override;
    bool isRemoteFileSelected(int index) const override;
    int remoteSelectedCount() const override;
    void setStatusText(const QString& text) override;
    void showBusyCursor() override;
    void showNormalCursor() override;
    bool trustCertificate(const HttpCertificate& certificate, bool changed) override;

    // LocalFilesUi, RemoteFilesUi, SettingsUi
    void showError(const QString& message) override;

    // CertificateTrust
    QString readTrustedCertificates() override;
    void writeTrustedCertificates(const QString& text) override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void showFields(const ConnectionFields& fields);
    void FormCloseQuery();
    void Panel1Resize();
    void stretchToRight(QWidget* control, int rightMargin);
    QListWidget* shownList() const;
    // Runs f on the UI thread, whichever thread asks.
    template <class F> auto onUi(F f) const -> decltype(f());

    LoadedEvents& loaded_;
    ConnectionSettings settings_{*this};
    LocalEventFiles local_{*this, loaded_};
    RemoteEventFiles remote_;
    int busy_ = 0;
};
