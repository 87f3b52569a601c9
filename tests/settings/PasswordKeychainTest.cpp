/*
 * Takes the password vault and the connection settings through simulated program runs and checks
 * what ends up in the keychain, the configuration file and the error box. initTestCase reads the
 * mode from the environment and confirms it with a probe; tests that need the other mode skip
 * themselves, while the vault test has a branch for either. init empties the file and, where there
 * is a keychain, the entry, because both outlive a ConnectionSettings object and would leak into
 * the next test.
 */
#include "SettingsFixture.h"

#include "settings/ConnectionSettings.h"
#include "settings/PasswordVault.h"

#include <memory>

// Runs twice: against a real Secret Service (TALLYGLASS_KEYCHAIN=real) and
// with no session bus at all (TALLYGLASS_KEYCHAIN=none).

namespace {

// Each call builds a new object for the same entry, so a password read through a second vault must
// have been stored outside the first.
PasswordVault testVault() {
    return PasswordVault(QStringLiteral("tallyglass-test"), PasswordVault::APIPasswordKey,
                         std::chrono::seconds(10));
}

ConnectionFields typedFields(bool remember, const QString& password) {
    return {QStringLiteral("10.0.0.7"),
            QStringLiteral("8087"),
            QStringLiteral("api"),
            remember,
            password,
            QStringLiteral("/logs")};
}

} // namespace

class PasswordKeychainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigFolder> config;
    bool realKeychain = false;

    // One run of the program: a new dialog reads what the last one left.
    ConnectionFields startRun(ConnectionSettings& settings) {
        ConnectionFields fields;
        settings.ReadConnectionSettings(fields);
        return fields;
    }

private slots:
    void initTestCase() {
        const QByteArray mode = qgetenv("TALLYGLASS_KEYCHAIN");
        // An unset variable fails here too, and a failure in initTestCase keeps the test functions
        // from running.
        QVERIFY2(mode == "real" || mode == "none", "set TALLYGLASS_KEYCHAIN to real or none");
        realKeychain = mode == "real";
        config = std::make_unique<ConfigFolder>();

        // The run must really have, or really lack, a keychain.
        const PasswordVault::Result probe = testVault().deletePassword();
        // Anything but Unavailable will do, since an earlier run may or may not have left an entry
        // to delete.
        if (realKeychain) {
            QVERIFY2(probe.outcome != PasswordVault::Outcome::Unavailable, qPrintable(probe.error));
        } else {
            QCOMPARE(probe.outcome, PasswordVault::Outcome::Unavailable);
            QVERIFY(!probe.error.isEmpty());
        }
    }

    void init() {
        config->clear();
        // The result is ignored because there is often nothing to delete.
        if (realKeychain)
            testVault().deletePassword();
    }

    void vaultKeepsAndForgets() {
        const PasswordVault vault = testVault();
        if (!realKeychain) {
            QCOMPARE(vault.writePassword("s3cret").outcome, PasswordVault::Outcome::Unavailable);
            QCOMPARE(vault.readPassword().outcome, PasswordVault::Outcome::Unavailable);
            return;
        }
        QCOMPARE(vault.writePassword("s3cret").outcome, PasswordVault::Outcome::Done);
        const PasswordVault::Result read = testVault().readPassword();
        QCOMPARE(read.outcome, PasswordVault::Outcome::Done);
        QCOMPARE(read.password, "s3cret");
        QCOMPARE(vault.deletePassword().outcome, PasswordVault::Outcome::Done);
        QCOMPARE(vault.readPassword().outcome, PasswordVault::Outcome::NotFound);
        // The entry is already gone here; a repeated deletion must still not look like a missing
        // keychain.
        QVERIFY(vault.deletePassword().outcome != PasswordVault::Outcome::Unavailable);
    }

    void rememberedPasswordLivesInKeychain() {
        if (!realKeychain)
            QSKIP("needs the keychain");
        // Shared by all three runs below, so the final check on errors covers each of them.
        FakeSettingsUi ui;
        {
            // The block ends this object's life before the next run, which can then rely only on
            // the file and the keychain.
            ConnectionSettings settings(ui, testVault());
            startRun(settings);
            settings.WriteConnectionSettings(typedFields(true, "pa55word"));
        }
        // The file records that a password is remembered but leaves its text empty; the text
        // itself is in the keychain.
        QCOMPARE(config->values().value("RememberPW"), QVariant("1"));
        QCOMPARE(config->values().value("Password"), QVariant(""));
        QVERIFY(!config->bytes().contains("pa55word"));
        QCOMPARE(testVault().readPassword().password, "pa55word");

        {
            ConnectionSettings settings(ui, testVault());
            ConnectionFields fields = startRun(settings);
            QCOMPARE(fields.RememberPW, true);
            QCOMPARE(fields.Password, "pa55word");
            // Unchecked at close: the keychain forgets it.
            fields.RememberPW = false;
            // fields still carries "pa55word", so it is the unchecked box that decides, not an
            // empty password.
            settings.WriteConnectionSettings(fields);
        }
        QCOMPARE(testVault().readPassword().outcome, PasswordVault::Outcome::NotFound);

        ConnectionSettings settings(ui, testVault());
        const ConnectionFields fields = startRun(settings);
        QCOMPARE(fields.RememberPW, false);
        QCOMPARE(fields.Password, QString());
        QCOMPARE(ui.errors, QStringList());
    }

    void clearPasswordMovesIntoKeychain() {
        if (!realKeychain)
            QSKIP("needs the keychain");
        // init has emptied the keychain, so the password read below can only come from the file.
        config->write("RememberPW=1\nPassword=old-clear\n");
        FakeSettingsUi ui;
        {
            ConnectionSettings settings(ui, testVault());
            const ConnectionFields fields = startRun(settings);
            QCOMPARE(fields.Password, "old-clear");
            // Writing back what was read moves the password: it goes to the keychain and the clear
            // text leaves the file.
            settings.WriteConnectionSettings(fields);
        }
        QVERIFY(!config->bytes().contains("old-clear"));
        QCOMPARE(testVault().readPassword().password, "old-clear");

        ConnectionSettings settings(ui, testVault());
        QCOMPARE(startRun(settings).Password, "old-clear");
        QCOMPARE(ui.errors, QStringList());
    }

    // No keychain: nothing is remembered, nothing is written in the clear,
    // and the user hears why once per run.
    void noKeychainTellsOnce() {
        if (realKeychain)
            QSKIP("needs a run without keychain");
        config->write("RememberPW=1\nPassword=old-clear\n");
        {
            FakeSettingsUi ui;
            ConnectionSettings settings(ui, testVault());
            ConnectionFields fields = startRun(settings);
            QCOMPARE(fields.Password, "old-clear");
            // The file still supplied the password, so reading gives no cause to complain about
            // the keychain.
            QCOMPARE(ui.errors, QStringList());

            settings.WriteConnectionSettings(fields);
            // The second write through the same object fails in the same way but adds no further
            // message.
            settings.WriteConnectionSettings(fields);
            // A sentence for the user; what the keychain said in the details.
            QCOMPARE(ui.errors, QStringList{ConnectionSettings::KeychainWriteFailedText});
            QVERIFY(!ui.details[0].isEmpty());
        }
        // The box stays checked although the password could not be kept, so the next run looks in
        // the keychain and reports the failed read.
        QCOMPARE(config->values().value("RememberPW"), QVariant("1"));
        QCOMPARE(config->values().value("Password"), QVariant(""));
        QVERIFY(!config->bytes().contains("old-clear"));

        FakeSettingsUi ui;
        ConnectionSettings settings(ui, testVault());
        ConnectionFields fields = startRun(settings);
        QCOMPARE(fields.RememberPW, true);
        QCOMPARE(fields.Password, QString());
        QCOMPARE(ui.errors, QStringList{ConnectionSettings::KeychainReadFailedText});
        QVERIFY(!ui.details[0].isEmpty());

        // With the box cleared there is nothing to keep, and the missing keychain adds no second
        // error.
        fields.RememberPW = false;
        settings.WriteConnectionSettings(fields);
        QCOMPARE(ui.errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(PasswordKeychainTest)
#include "PasswordKeychainTest.moc"
