#pragma once

#include "settings/PasswordVault.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsUi.h"

#include <QString>

// The file selection dialog's remembered fields, as its controls hold them.
struct ConnectionFields {
    QString ServerIP; // IPEdit
    QString FilePort; // PortEdit
    QString APIPath;  // the APIPath edit
    bool RememberPW = false;
    QString Password; // PWEdit
    QString LastFolder;
};

// Reads the dialog's settings when it is created and writes them at each of
// its closes. A remembered password is kept in the system keychain; the
// Password value itself is always written empty.
class ConnectionSettings {
public:
    // What the keychain said goes in the box's details and the log.
    static inline const QString KeychainReadFailedText =
        QStringLiteral("The remembered API password could not be read, because the system "
                       "keychain is not available. Type the password again.");
    static inline const QString KeychainWriteFailedText = QStringLiteral(
        "The API password was not remembered, because the system keychain is not available. "
        "Start the desktop's keychain (password manager) to have it remembered.");
    static inline const QString KeychainDeleteFailedText = QStringLiteral(
        "The remembered API password could not be removed, because the system keychain is not "
        "available. Remove it with the desktop's password manager.");

    explicit ConnectionSettings(SettingsUi& ui, PasswordVault vault = PasswordVault())
        : ConnectionSettings(ui, std::move(vault), ownStore_) {}
    ConnectionSettings(SettingsUi& ui, PasswordVault vault, const SettingsStore& store)
        : ui_(ui)
        , vault_(std::move(vault))
        , store_(store) {}
    ConnectionSettings(const ConnectionSettings&) = delete;
    ConnectionSettings& operator=(const ConnectionSettings&) = delete;

    // Reads ServerIP, FilePort, APIPath, RememberPW, the password (only when
    // RememberPW is true) and LastFolder, in this order, into `fields`, which
    // come with the form's values. A value that is not text throws
    // PlatformError; the fields after it keep the form's values.
    void ReadConnectionSettings(ConnectionFields& fields);

    // Writes the six values in the same order. A failed write is shown and
    // ends the writing; it never stops the dialog closing.
    void WriteConnectionSettings(const ConnectionFields& fields);

private:
    void keepPassword(const ConnectionFields& fields);
    void tellOnce(const QString& text, const QString& why);

    SettingsUi& ui_;
    PasswordVault vault_;
    SettingsStore ownStore_;
    const SettingsStore& store_;
    // Only then is the keychain asked to forget, so a user who never
    // remembers a password is never troubled by the keychain.
    bool keychainMayHoldPassword_ = false;
    bool toldKeychainFailure_ = false;
};
