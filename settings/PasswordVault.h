#pragma once

#include <QString>
#include <chrono>

// One secret in the system keychain (Secret Service on Linux, Credential
// Manager on Windows). Each call waits for the keychain, at most `timeout`,
// and never falls back to storing the secret anywhere else.
class PasswordVault {
public:
    enum class Outcome {
        Done,
        NotFound,    // nothing stored under this name (reads only, on some keychains)
        Unavailable, // no keychain, locked, refused or not answering
    };

    struct Result {
        Outcome outcome = Outcome::Unavailable;
        QString password; // what a read found
        QString error;    // why the keychain could not be used
    };

    static inline const QString Service = QStringLiteral("tallyglass");
    static inline const QString APIPasswordKey = QStringLiteral("APIPassword");

    explicit PasswordVault(QString service = Service, QString key = APIPasswordKey,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30));

    Result readPassword() const;
    Result writePassword(const QString& password) const;
    // Deleting what is not there is no failure.
    Result deletePassword() const;

private:
    QString service_;
    QString key_;
    std::chrono::milliseconds timeout_;
};
