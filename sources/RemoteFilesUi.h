#pragma once

#include "sources/HttpCertificate.h"

#include <QString>

// What the remote event log operations need of the file selection dialog.
class RemoteFilesUi {
public:
    virtual ~RemoteFilesUi() = default;

    // The connection fields, exactly as typed.
    virtual QString ipAddressText() const = 0;
    virtual QString filePortText() const = 0;
    virtual QString apiPathText() const = 0;
    virtual QString apiPasswordText() const = 0;

    virtual void clearRemoteFiles() = 0;
    // The list places the name in its sorted position.
    virtual void addRemoteFile(const QString& name) = 0;
    virtual int remoteFileCount() const = 0;
    virtual QString remoteFile(int index) const = 0;
    virtual bool isRemoteFileSelected(int index) const = 0;
    virtual int remoteSelectedCount() const = 0;

    // Sets the status line and repaints it at once: the requests that
    // follow block the window.
    virtual void setStatusText(const QString& text) = 0;
    virtual void showBusyCursor() = 0;
    virtual void showNormalCursor() = 0;

    // A modal error box with one OK button.
    virtual void showError(const QString& message) = 0;
    // Rewrites the status line with the selection count of the page shown.
    virtual void ShowSelectionCount() = 0;

    // Asks whether to trust a certificate that failed the system's checks,
    // showing where it was met and what it is; changed tells that another
    // certificate was trusted there before. Modal; true trusts it.
    virtual bool trustCertificate(const HttpCertificate& certificate, bool changed) = 0;
};
