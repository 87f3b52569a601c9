/*
 * Moves the dialog's fields between ConnectionFields and the settings store, with the password
 * taking its own way through the vault. Reading asks the vault only when RememberPW is set and the
 * store holds no plain password. Writing passes the password to keepPassword, which stores or
 * deletes the keychain entry. Both directions share two flags: whether the keychain may hold an
 * entry, and whether the user was already told that it failed.
 */
#include "settings/ConnectionSettings.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"

void ConnectionSettings::ReadConnectionSettings(ConnectionFields& fields) {
    const QString& section = SettingsStore::OVEvents;
    fields.ServerIP =
        store_.ReadString(section, QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
    fields.FilePort =
        store_.ReadString(section, QStringLiteral("FilePort"), QStringLiteral("8087"));
    fields.APIPath = store_.ReadString(section, QStringLiteral("APIPath"), QStringLiteral("api"));
    fields.RememberPW = store_.ReadBool(section, QStringLiteral("RememberPW"), false);
    if (fields.RememberPW) {
        // Set before the keychain is asked, so even when reading fails, unchecking the box later
        // still tries to delete the entry.
        keychainMayHoldPassword_ = true;
        // A password left in the clear by an older version is taken once; the
        // next close moves it into the keychain and empties the value.
        const QString plain = store_.ReadString(section, QStringLiteral("Password"), QString());
        if (!plain.isEmpty()) {
            fields.Password = plain;
        } else {
            // NotFound falls through both branches: the field keeps the value it came with and no
            // message is shown.
            const PasswordVault::Result kept = vault_.readPassword();
            if (kept.outcome == PasswordVault::Outcome::Done)
                fields.Password = kept.password;
            else if (kept.outcome == PasswordVault::Outcome::Unavailable)
                tellOnce(KeychainReadFailedText, kept.error);
        }
    }
    fields.LastFolder = store_.ReadString(section, QStringLiteral("LastFolder"), QString());
}

void ConnectionSettings::WriteConnectionSettings(const ConnectionFields& fields) {
    const QString& section = SettingsStore::OVEvents;
    try {
        store_.WriteString(section, QStringLiteral("ServerIP"), fields.ServerIP);
        store_.WriteString(section, QStringLiteral("FilePort"), fields.FilePort);
        store_.WriteString(section, QStringLiteral("APIPath"), fields.APIPath);
        store_.WriteBool(section, QStringLiteral("RememberPW"), fields.RememberPW);
        // Vault failures come back as results and not as exceptions handled here, so the Password
        // value is still emptied and LastFolder still written after one.
        keepPassword(fields);
        // Never the password itself: that lives in the keychain or nowhere.
        store_.WriteString(section, QStringLiteral("Password"), QString());
        store_.WriteString(section, QStringLiteral("LastFolder"), fields.LastFolder);
    } catch (const PlatformError& error) {
        // Settings that cannot be saved must not keep the user from closing.
        ui_.showError(error.text());
    }
}

void ConnectionSettings::keepPassword(const ConnectionFields& fields) {
    if (fields.RememberPW && !fields.Password.isEmpty()) {
        const PasswordVault::Result written = vault_.writePassword(fields.Password);
        if (written.outcome == PasswordVault::Outcome::Done)
            keychainMayHoldPassword_ = true;
        else
            tellOnce(KeychainWriteFailedText, written.error);
        // Returns after a failed write too, so an earlier entry is not deleted while the user
        // still wants to be remembered.
        return;
    }
    // Unchecked, or nothing to remember: forget whatever was remembered.
    if (!keychainMayHoldPassword_)
        return;
    const PasswordVault::Result deleted = vault_.deletePassword();
    // NotFound counts as forgotten and clears the flag. Unavailable leaves it set, so the next
    // write of the settings tries the deletion again.
    if (deleted.outcome == PasswordVault::Outcome::Unavailable)
        tellOnce(KeychainDeleteFailedText, deleted.error);
    else
        keychainMayHoldPassword_ = false;
}

void ConnectionSettings::tellOnce(const QString& text, const QString& why) {
    // One flag serves reading, writing and deleting: after the first failure, later ones on this
    // object are neither shown nor logged.
    if (toldKeychainFailure_)
        return;
    toldKeychainFailure_ = true;
    qCWarning(lcSettings) << "keychain not available:" << why;
    ui_.showError(text, why);
}
