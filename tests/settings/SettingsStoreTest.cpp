/*
 * Checks how the connection dialog and the main window load and save their settings, using a
 * private configuration file that is emptied before each test. Reading tests plant a section, load
 * into fields prefilled with recognisable values and see which were replaced; writing tests save
 * and then compare what the file holds. FailingStore sits between the save routines and the real
 * store to record the order of writes and to break one of them. The partial-read and partial-write
 * tests take their expectations from a name's position in DialogOrder or WindowOrder, so those
 * lists must match the order the settings code uses.
 */
#include "SettingsFixture.h"

#include "platform/PlatformError.h"
#include "platform/StrToIntDef.h"
#include "settings/ConnectionSettings.h"
#include "settings/SettingsStore.h"
#include "settings/TrustedCertificates.h"
#include "settings/WindowSettings.h"

#include <limits>
#include <memory>

namespace {

// The real store, noting every write it is asked for and failing the one
// named, as a registry value that cannot be set would.
class FailingStore : public SettingsStore {
public:
    // Empty by default, which matches none of the setting names, so all writes go through.
    QString failAt;
    // Mutable because the overridden WriteString is const.
    mutable QStringList attempted;

    void WriteString(const QString& Section, const QString& Name,
                     const QString& Text) const override {
        // Noted ahead of the failure check, so the list also holds the name whose write fails.
        attempted << Name;
        if (Name == failAt)
            throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(Name));
        SettingsStore::WriteString(Section, Name, Text);
    }
};

// What the dialog's controls hold before the settings are read.
ConnectionFields formFields() {
    // These texts differ from both the defaults and the stored values used below, so a field that
    // was not touched can be recognised.
    return {QStringLiteral("form ip"),
            QStringLiteral("form port"),
            QStringLiteral("form path"),
            false,
            QString(),
            QStringLiteral("form folder")};
}

// A name's index is also the number of values handled before it; the tests below count on that.
const QStringList DialogOrder = {"ServerIP",   "FilePort", "APIPath",
                                 "RememberPW", "Password", "LastFolder"};
const QStringList WindowOrder = {"MainWidth", "MainHeight", "MainMax", "MainTimeStrip"};

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigFolder> config;

private slots:
    void initTestCase() { config = std::make_unique<ConfigFolder>(); }
    void init() { config->clear(); }

    // 42 is the default passed in, and no accepted row has that value, so 42 means the text was
    // refused.
    void strToIntDef_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "900" << 900;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("leading blanks") << "  900" << 900;
        QTest::newRow("plus") << "+12" << 12;
        QTest::newRow("minus") << " -5" << -5;
        QTest::newRow("dollar hex") << "$1f" << 31;
        QTest::newRow("x hex") << "X1F" << 31;
        QTest::newRow("0x hex") << "0x10" << 16;
        // The sign applies after the hex digits are read: $10 is 16, negated to -16.
        QTest::newRow("negative hex") << "-$10" << -16;
        QTest::newRow("hex is a 32-bit pattern") << "$FFFFFFFF" << -1;
        QTest::newRow("largest") << "2147483647" << std::numeric_limits<int>::max();
        QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
        QTest::newRow("empty") << "" << 42;
        QTest::newRow("only blanks") << "   " << 42;
        QTest::newRow("trailing blank") << "900 " << 42;
        QTest::newRow("trailing junk") << "12px" << 42;
        QTest::newRow("tab is no blank") << "\t5" << 42;
        QTest::newRow("blank after sign") << "- 5" << 42;
        QTest::newRow("word") << "true" << 42;
        QTest::newRow("prefix without digits") << "$" << 42;
        QTest::newRow("0x without digits") << "0x" << 42;
        QTest::newRow("hex digit in decimal") << "1f" << 42;
        // One past the largest int. The same digits with a minus sign are accepted above, so the
        // limits are not symmetric.
        QTest::newRow("decimal overflow") << "2147483648" << 42;
        QTest::newRow("negative overflow") << "-2147483649" << 42;
        // Needs 33 bits. $FFFFFFFF above is the largest pattern that fits.
        QTest::newRow("hex overflow") << "$100000000" << 42;
        QTest::newRow("long overflow") << "99999999999999999999" << 42;
    }
    void strToIntDef() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(StrToIntDef(text, 42), expected);
    }

    // With nothing stored, the dialog's fields are overwritten by fixed defaults, while the window
    // keeps the size its caller passed in.
    void firstRunGivesDefaults() {
        FakeSettingsUi ui;
        ConnectionFields fields = formFields();
        ConnectionSettings(ui).ReadConnectionSettings(fields);
        QCOMPARE(fields.ServerIP, "127.0.0.1");
        QCOMPARE(fields.FilePort, "8087");
        QCOMPARE(fields.APIPath, "api");
        QCOMPARE(fields.RememberPW, false);
        QCOMPARE(fields.Password, QString());
        QCOMPARE(fields.LastFolder, QString());

        WindowSettings window{640, 480, false};
        LoadWindowSettings(window);
        QCOMPARE(window.SavedWidth, 640);
        QCOMPARE(window.SavedHeight, 480);
        QCOMPARE(window.Maximized, false);
        QCOMPARE(window.TimeStrip, true);

        QVERIFY(ui.errors.isEmpty());
        QVERIFY(config->values().isEmpty()); // reading writes nothing
    }

    void readsStoredText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        // FilePort is there so that the section exists and only ServerIP is missing from it.
        QTest::newRow("missing value") << QByteArray("FilePort=1\n") << "127.0.0.1";
        QTest::newRow("empty text is not missing") << QByteArray("ServerIP=\n") << "";
        // The quotes are needed because the INI reader trims blanks around an unquoted value.
        QTest::newRow("blanks kept") << QByteArray("ServerIP=\" 10.0.0.1 \"\n") << " 10.0.0.1 ";
        // The file gets a backslash and a zero, which the INI reader turns into a NUL character;
        // the text behind it is dropped.
        QTest::newRow("cut at NUL")
            << QByteArray("ServerIP=@String(10.0.0.1\\0junk)\n") << "10.0.0.1";
    }
    void readsStoredText() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        config->write(stored);
        FakeSettingsUi ui;
        ConnectionFields fields = formFields();
        ConnectionSettings(ui).ReadConnectionSettings(fields);
        QCOMPARE(fields.ServerIP, expected);
    }

    // What the user typed comes back exactly, whatever the file format makes of it.
    void textsRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks around") << "  host  ";
        // Unquoted, a comma would make the INI reader return a list, which the settings refuse as
        // a wrong type.
        QTest::newRow("comma") << "a,b";
        // A leading @ marks a typed value in this format, so it has to be escaped on writing to
        // come back as plain text.
        QTest::newRow("looks like a type") << "@ByteArray(x)";
        QTest::newRow("ini punctuation") << "x;y=z #c";
        QTest::newRow("quotes and backslash") << "\"C:\\logs\\\"";
        QTest::newRow("non-ASCII") << QString::fromUtf8("journaux/événements");
    }
    void textsRoundTrip() {
        QFETCH(QString, text);
        FakeSettingsUi ui;
        ConnectionFields typed = formFields();
        // ServerIP and LastFolder are the first and last values written, so a text that upset the
        // lines after it would show as well.
        typed.ServerIP = text;
        typed.LastFolder = text;
        ConnectionSettings(ui).WriteConnectionSettings(typed);

        // A new object and refilled fields, so the text can only come from the store.
        ConnectionFields fields = formFields();
        ConnectionSettings(ui).ReadConnectionSettings(fields);
        QCOMPARE(fields.ServerIP, text);
        QCOMPARE(fields.LastFolder, text);
        QVERIFY(ui.errors.isEmpty());
    }

    void readsIntegers_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("width");
        QTest::newRow("900") << QByteArray("MainWidth=900") << 900;
        QTest::newRow("leading blank") << QByteArray("MainWidth=\" 900\"") << 900;
        // 3 * 256 + 8 * 16 + 4 = 900.
        QTest::newRow("hex") << QByteArray("MainWidth=$384") << 900;
        QTest::newRow("trailing blank") << QByteArray("MainWidth=\"900 \"") << 700;
        // A size must be above 0 to be taken; otherwise the window keeps the 700 it came with.
        QTest::newRow("zero") << QByteArray("MainWidth=0") << 700;
        QTest::newRow("negative") << QByteArray("MainWidth=-5") << 700;
        QTest::newRow("junk") << QByteArray("MainWidth=abc") << 700;
    }
    void readsIntegers() {
        QFETCH(QByteArray, stored);
        QFETCH(int, width);
        // The height follows in each row to show that an unusable width is passed over and does
        // not stop the reading, unlike a value of the wrong type.
        config->write(stored + "\nMainHeight=600\n");
        WindowSettings window{700, 500, false};
        LoadWindowSettings(window);
        QCOMPARE(window.SavedWidth, width);
        QCOMPARE(window.SavedHeight, 600);
    }

    // A stored Boolean is an integer, true when it is not 0, so 2 and -1 count as true. The word
    // "true" is no integer and leaves MainMax false here, just as "false" leaves MainTimeStrip
    // true.
    void readsBooleans_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("timeStrip");
        QTest::newRow("0") << QByteArray("MainMax=0") << false << true;
        QTest::newRow("1") << QByteArray("MainMax=1") << true << true;
        QTest::newRow("2") << QByteArray("MainMax=2") << true << true;
        QTest::newRow("-1") << QByteArray("MainMax=-1") << true << true;
        QTest::newRow("word true") << QByteArray("MainMax=true") << false << true;
        QTest::newRow("missing") << QByteArray() << false << true;
        QTest::newRow("strip hidden") << QByteArray("MainTimeStrip=0") << false << false;
        QTest::newRow("strip shown") << QByteArray("MainMax=1\nMainTimeStrip=1") << true << true;
        QTest::newRow("strip: word false gives the default")
            << QByteArray("MainTimeStrip=false") << false << true;
    }
    void readsBooleans() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, maximized);
        QFETCH(bool, timeStrip);
        config->write(stored + "\n");
        // TimeStrip is not given, so it starts from the struct's own default.
        WindowSettings window{700, 500, false};
        LoadWindowSettings(window);
        QCOMPARE(window.Maximized, maximized);
        QCOMPARE(window.TimeStrip, timeStrip);
    }

    // A value of another type stops the reading there: the fields before it
    // are read, the ones after it keep the form's values.
    void wrongTypeStopsDialogReading_data() {
        QTest::addColumn<QString>("bad");
        for (const QString& name : DialogOrder)
            QTest::newRow(qPrintable(name)) << name;
    }
    void wrongTypeStopsDialogReading() {
        QFETCH(QString, bad);
        // In the order of DialogOrder, with RememberPW on so that the password is read at all.
        const QStringList stored = {"ServerIP=10.1.1.1", "FilePort=9000",  "APIPath=svc",
                                    "RememberPW=1",      "Password=clear", "LastFolder=/logs"};
        QByteArray lines;
        // Replaces just the bad line. Matching the name together with its '=' avoids hitting a
        // longer name that begins the same way. The comma in "a, list" makes the INI reader return
        // a list instead of text.
        for (const QString& line : stored)
            lines += (line.startsWith(bad + '=') ? bad + "=a, list" : line).toUtf8() + '\n';
        config->write(lines);

        FakeSettingsUi ui;
        ConnectionFields fields = formFields();
        // The fields are filled through a reference, so what was read before the exception is
        // still there to check.
        try {
            ConnectionSettings(ui).ReadConnectionSettings(fields);
            QFAIL("no error for a list value");
        } catch (const PlatformError& error) {
            QCOMPARE(error.text(), QStringLiteral("Invalid data type for '%1'").arg(bad));
        }
        // For APIPath, at is 2: ServerIP and FilePort have their stored values, and the rest still
        // hold the form's.
        const qsizetype at = DialogOrder.indexOf(bad);
        const ConnectionFields form = formFields();
        QCOMPARE(fields.ServerIP, at > 0 ? "10.1.1.1" : form.ServerIP);
        QCOMPARE(fields.FilePort, at > 1 ? "9000" : form.FilePort);
        QCOMPARE(fields.APIPath, at > 2 ? "svc" : form.APIPath);
        QCOMPARE(fields.RememberPW, at > 3);
        QCOMPARE(fields.Password, at > 4 ? "clear" : form.Password);
        // LastFolder is read last, so no row gets past it and it keeps the form's text throughout.
        QCOMPARE(fields.LastFolder, form.LastFolder);
    }

    void wrongTypeStopsWindowReading_data() {
        QTest::addColumn<QString>("bad");
        for (const QString& name : WindowOrder)
            QTest::newRow(qPrintable(name)) << name;
    }
    // The window counterpart, with a byte array as the wrong type: @ByteArray(1) is read as one,
    // not as text.
    void wrongTypeStopsWindowReading() {
        QFETCH(QString, bad);
        QByteArray lines;
        for (const QString& line :
             QStringList{"MainWidth=900", "MainHeight=600", "MainMax=1", "MainTimeStrip=0"})
            lines += (line.startsWith(bad + '=') ? bad + "=@ByteArray(1)" : line).toUtf8() + '\n';
        config->write(lines);

        WindowSettings window{700, 500, false};
        try {
            LoadWindowSettings(window);
            QFAIL("no error for a byte array value");
        } catch (const PlatformError& error) {
            QCOMPARE(error.text(), QStringLiteral("Invalid data type for '%1'").arg(bad));
        }
        const qsizetype at = WindowOrder.indexOf(bad);
        QCOMPARE(window.SavedWidth, at > 0 ? 900 : 700);
        QCOMPARE(window.SavedHeight, at > 1 ? 600 : 500);
        QCOMPARE(window.Maximized, at > 2);
        // The strip comes last, so its stored 0 is not taken in any row, and the default true
        // remains.
        QCOMPARE(window.TimeStrip, true);
    }

    // Each close writes only its own values, all as text, in its order.
    void closesWriteTheirValuesAsText() {
        FakeSettingsUi ui;
        FailingStore store;
        // The fourth member is left out, and the "1" expected for MainTimeStrip shows that it
        // defaults to true.
        SaveWindowSettings({1000, 700, true}, ui, store);
        QCOMPARE(store.attempted, WindowOrder);
        QCOMPARE(config->values(), (QVariantMap{{"MainWidth", "1000"},
                                                {"MainHeight", "700"},
                                                {"MainMax", "1"},
                                                {"MainTimeStrip", "1"}}));

        // Without this the names from the first close would still lead the list compared below.
        store.attempted.clear();
        // A negative width is written as it stands; the check for a usable size belongs to the
        // reading.
        SaveWindowSettings({-5, 480, false, false}, ui, store);
        ConnectionSettings(ui, PasswordVault(), store)
            .WriteConnectionSettings({" host ", "8087 ", "", false, "typed", "/var/log/orvane"});
        QCOMPARE(store.attempted, WindowOrder + DialogOrder);
        // The window's values are still there after the dialog has saved, so one save does not
        // clear the other's. The typed password is stored as empty text because its box is off,
        // and the blanks in " host " and "8087 " survive.
        QCOMPARE(config->values(), (QVariantMap{{"MainWidth", "-5"},
                                                {"MainHeight", "480"},
                                                {"MainMax", "0"},
                                                {"MainTimeStrip", "0"},
                                                {"ServerIP", " host "},
                                                {"FilePort", "8087 "},
                                                {"APIPath", ""},
                                                {"RememberPW", "0"},
                                                {"Password", ""},
                                                {"LastFolder", "/var/log/orvane"}}));
        QVERIFY(ui.errors.isEmpty());
    }

    // An unchecked box means the stored password is neither read nor kept.
    void passwordIgnoredWhenNotRemembered() {
        config->write("RememberPW=0\nPassword=clear\n");
        FakeSettingsUi ui;
        ConnectionSettings settings(ui);
        ConnectionFields fields = formFields();
        settings.ReadConnectionSettings(fields);
        QCOMPARE(fields.Password, QString());

        // A password typed with the box off must not reach the file, and the old clear text there
        // has to be overwritten with an empty one.
        fields.Password = QStringLiteral("typed");
        settings.WriteConnectionSettings(fields);
        QCOMPARE(config->values().value("Password"), QVariant(QString()));
        QVERIFY(!config->bytes().contains("typed"));
        QVERIFY(!config->bytes().contains("clear"));
        QVERIFY(ui.errors.isEmpty());
    }

    // A write that fails is shown once, ends the writing, and the window
    // closes all the same: nothing escapes to stop the close.
    void failedWriteStillCloses_data() {
        // The rows fail at the start, in the middle and at the end of each order.
        QTest::addColumn<QString>("failAt");
        for (const char* name :
             {"ServerIP", "RememberPW", "LastFolder", "MainWidth", "MainMax", "MainTimeStrip"})
            QTest::newRow(name) << QString(name);
    }
    void failedWriteStillCloses() {
        QFETCH(QString, failAt);
        FakeSettingsUi ui;
        FailingStore store;
        store.failAt = failAt;
        const bool dialog = DialogOrder.contains(failAt);
        const QStringList& order = dialog ? DialogOrder : WindowOrder;
        // Catches everything, not just PlatformError, since any exception leaving the save would
        // stop the close.
        try {
            if (dialog)
                ConnectionSettings(ui, PasswordVault(), store)
                    .WriteConnectionSettings(formFields());
            else
                SaveWindowSettings({800, 600, false}, ui, store);
        } catch (...) {
            QFAIL("a failed write escaped the close");
        }
        // Exactly one message: the first failure ends the writing, so no later name can add
        // another.
        QCOMPARE(ui.errors, QStringList{QStringLiteral("Failed to set data for '%1'").arg(failAt)});
        // Holds the names before the failing one. They are sorted because QVariantMap returns its
        // keys in sorted order: a failure at RememberPW leaves APIPath, FilePort and ServerIP.
        QStringList written = order.mid(0, order.indexOf(failAt));
        written.sort();
        QCOMPARE(config->values().keys(), written);
    }

    // A store that cannot be changed reads as defaults and fails its first
    // write; both windows still close.
    void unwritableStoreStillCloses() {
        // With a folder in its place, the file can be neither read nor created. The clear call in
        // init removes the folder again before the next test.
        QVERIFY(QDir().mkpath(config->file())); // a folder where the file should be
        FakeSettingsUi ui;
        ConnectionSettings settings(ui);
        ConnectionFields fields = formFields();
        WindowSettings window{700, 500, false};
        settings.ReadConnectionSettings(fields);
        LoadWindowSettings(window);
        QCOMPARE(fields.ServerIP, "127.0.0.1");
        QCOMPARE(window.SavedWidth, 700);

        // Each save fails while creating the section, before it reaches a value, so both give the
        // same text and the list holds it twice.
        settings.WriteConnectionSettings(fields);
        SaveWindowSettings(window, ui);
        QCOMPARE(ui.errors, QStringList(2, QStringLiteral("Failed to create key OVEvents")));
    }

    // A missing value and an empty one both load as an empty string.
    void trustedCertificates() {
        QCOMPARE(loadTrustedCertificates(), QString());
        config->write("TrustedCertificates=\n");
        QCOMPARE(loadTrustedCertificates(), QString());

        // The comma matters: the list of fingerprints has to come back as one string and not be
        // split into a list by the INI format.
        const QString fingerprints = QStringLiteral("sha256:AB:CD:01,sha256:EF:23");
        storeTrustedCertificates(fingerprints);
        QCOMPARE(loadTrustedCertificates(), fingerprints);
        // The new text replaces the empty value planted above, and no other key is added.
        QCOMPARE(config->values(), (QVariantMap{{"TrustedCertificates", fingerprints}}));
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
