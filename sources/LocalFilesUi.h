#pragma once

#include <QString>

// What loading local event files needs of the file selection dialog.
class LocalFilesUi {
public:
    virtual ~LocalFilesUi() = default;

    virtual void clearLocalFiles() = 0;
    // The list places the name in its sorted position.
    virtual void addLocalFile(const QString& name) = 0;
    virtual int localFileCount() const = 0;
    virtual QString localFile(int index) const = 0;
    virtual bool isLocalFileSelected(int index) const = 0;
    virtual int localSelectedCount() const = 0;

    virtual QString folderCaption() const = 0;
    virtual void setFolderCaption(const QString& folder) = 0;

    // A modal error box with one OK button.
    virtual void showError(const QString& message) = 0;
};
