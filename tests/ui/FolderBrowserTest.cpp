// The folder browser: its flags, its placement, the network name of a folder,
// and the platform's picker driven through it (confirm, cancel, veto).
#include "platform/UniversalName.h"
#include "tests/support/ModalDialogs.h"
#include "ui/ShBrowseU.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Finds the button by Qt's internal object name, so it works only on Qt's own widget dialog; a
// native system dialog has no such child. The accepting button keeps the role Open in folder mode
// too.
QPushButton* okButton(QFileDialog* picker) {
    return picker->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
}

// Confirms a folder as a user would, by typing its path and accepting.
void choose(QFileDialog* picker, const QString& folder) {
    picker->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
    // accept() is virtual, so the call through the base class still runs the picker's own override
    // and whatever checks hang on it. The cast only gets round the access level.
    static_cast<QDialog*>(picker)->accept(); // QFileDialog hides it
}

} // namespace

class FolderBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void optionsGiveFlags_data();
    void optionsGiveFlags();
    void centresInTheWorkArea_data();
    void centresInTheWorkArea();
    void uncErrorTexts_data();
    void uncErrorTexts();
    void networkNamesFromTheMountTable_data();
    void networkNamesFromTheMountTable();
    void pickerConfirmsTitledAndCentred();
    void cancelKeepsTheFolder();
    void vetoDisablesOk();
};

// Each row pairs a set of options with the whole flag word expected from it, so a stray extra bit
// fails as surely as a missing one.
void FolderBrowserTest::optionsGiveFlags_data() {
    QTest::addColumn<TShBrowseOptions>("options");
    QTest::addColumn<uint>("flags");
    QTest::newRow("none") << TShBrowseOptions{} << 0u;
    QTest::newRow("edit box and file-system folders")
        << TShBrowseOptions{sboEditBox, sboReturnOnlyFSDirs} << 0x0011u;
    QTest::newRow("no new folder button adds nothing")
        << TShBrowseOptions{sboNoNewFolderButton} << 0u;
    QTest::newRow("new UI is the new dialog style alone")
        << TShBrowseOptions{sboUseNewUI} << 0x0040u;
    // Fifteen options give only twelve set bits. The no-new-folder option adds none, as a row
    // above shows, so the flags alone don't tell which options were set.
    QTest::newRow("every option") << TShBrowseOptions{sboBrowseForComputer,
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
                                                      sboValidate}
                                  << 0xF0FFu;
}

void FolderBrowserTest::optionsGiveFlags() {
    QFETCH(TShBrowseOptions, options);
    QFETCH(uint, flags);
    TShBrowse browse;
    browse.setOptions(options);
    QCOMPARE(browse.winFlags(), flags);
    // The options must read back as they were set, including those that leave no trace in the
    // flags.
    QVERIFY(browse.Options() == options);
}

// The picker is 400 by 300 in every row. Half of the space left over goes before it on each axis:
// (1920 - 400) / 2 = 760 and (1040 - 300) / 2 = 370.
void FolderBrowserTest::centresInTheWorkArea_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("work area at the origin") << QRect(0, 0, 1920, 1040) << QPoint(760, 370);
    // 1521 / 2 and 741 / 2 lose their halves, which gives the same point as the even area.
    QTest::newRow("odd excess truncated") << QRect(0, 0, 1921, 1041) << QPoint(760, 370);
    // A task bar at the left or top: the picker stays centred in what is left.
    QTest::newRow("task bar at the left") << QRect(48, 0, 1872, 1080) << QPoint(784, 390);
    // The area's own origin is added after halving: 40 + (1040 - 300) / 2 = 410. Leaving the
    // origin out would give 370 and push the picker towards the bar.
    QTest::newRow("task bar at the top") << QRect(0, 40, 1920, 1040) << QPoint(760, 410);
}

void FolderBrowserTest::centresInTheWorkArea() {
    QFETCH(QRect, workArea);
    QFETCH(QPoint, at);
    QCOMPARE(TShBrowse::centredIn(workArea, QSize(400, 300)), at);
}

void FolderBrowserTest::uncErrorTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("50") << 50 << "UNC name not supported";
    QTest::newRow("234") << 234 << "Buffer too small";
    QTest::newRow("1200") << 1200 << "Invalid path";
    QTest::newRow("1201") << 1201 << "No connection";
    QTest::newRow("1203") << 1203 << "Unrecognised path";
    QTest::newRow("1208") << 1208 << "Network error";
    QTest::newRow("1222") << 1222 << "Network unavailable";
    QTest::newRow("2250") << 2250 << "Not connected";
    // A code without a text of its own still yields a message, with the number in decimal at its
    // end, so the cause isn't lost.
    QTest::newRow("unknown") << 12345 << "Unknown Error : 12345";
}

void FolderBrowserTest::uncErrorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(TShBrowse::UNCErrorText(code), text);
}

// The table is passed in as bytes, so the lookup is tested without any real network mount. Each
// line holds the source, the mount point and the file-system type, in that order.
void FolderBrowserTest::networkNamesFromTheMountTable_data() {
    const QByteArray mounts = "/dev/vda1 / ext4 rw 0 0\n"
                              "//fs01/logs /mnt/logs cifs rw 0 0\n"
                              "//fs01/logs\\040old /mnt/old\\040logs cifs rw 0 0\n"
                              "nas:/export/orvane /srv/orvane nfs4 rw 0 0\n"
                              "tmpfs /srv/orvane/cache tmpfs rw 0 0\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("cifs share root") << mounts << "/mnt/logs" << 0 << "//fs01/logs";
    // The mount point is cut from the front of the path and the rest, "/2026/11", is put behind
    // the share's name.
    QTest::newRow("cifs subfolder") << mounts << "/mnt/logs/2026/11" << 0 << "//fs01/logs/2026/11";
    // A mount table writes a blank as \040, because blanks part its columns. Both the source and
    // the mount point need decoding: the one for the result, the other to match the path at all.
    QTest::newRow("blanks escaped in the table")
        << mounts << "/mnt/old logs/a" << 0 << "//fs01/logs old/a";
    QTest::newRow("nfs") << mounts << "/srv/orvane/day" << 0 << "nas:/export/orvane/day";
    // Both the nfs mount and the tmpfs below it cover this path. The deeper one decides, and as it
    // is local there is no network name; stopping at the nfs entry would give a wrong one.
    QTest::newRow("local mount inside a network one")
        << mounts << "/srv/orvane/cache/x" << ERROR_NOT_CONNECTED << "";
    // A mount point matches only up to a path separator. Compared as plain text, "/mnt/logs" would
    // match here and yield the name of a folder that isn't on the share.
    QTest::newRow("a name that only starts alike")
        << mounts << "/mnt/logsbackup" << ERROR_NOT_CONNECTED << "";
    QTest::newRow("local disk") << mounts << "/home/op" << ERROR_NOT_CONNECTED << "";
}

void FolderBrowserTest::networkNamesFromTheMountTable() {
    QFETCH(QByteArray, table);
    QFETCH(QString, path);
    QFETCH(int, code);
    QFETCH(QString, name);
    QString found;
    // The result code is returned and the name comes back through the last argument. On failure
    // that name must be empty, so a caller can't take up half a result.
    QCOMPARE(universalNameFromMounts(path, table, found), code);
    QCOMPARE(found, name);
}

void FolderBrowserTest::pickerConfirmsTitledAndCentred() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("logs"));
    const QString logs = dir.filePath("logs");

    TShBrowse browse;
    browse.setCaption("Browse for folder");
    browse.setUserMessage("Select event logs folder");
    browse.setInitFolder(dir.path());
    // A left position alone isn't honoured: while Top is 0 the picker is centred on both axes,
    // which the placement check below relies on.
    browse.setLeft(100); // with Top at 0 both are computed
    QString title, message, opened;
    QRect placed;
    // Has to be set up before Execute, which doesn't return until the picker is closed. The values
    // are copied out and compared afterwards, because a failed check inside the lambda leaves only
    // the lambda, not the test.
    whenModal<QFileDialog>([&](QFileDialog* picker) {
        // The title and the folder come once the picker is up.
        QTRY_COMPARE(picker->windowTitle(), QStringLiteral("Browse for folder"));
        title = picker->windowTitle();
        message = picker->findChild<QLabel*>("UserMessage")->text();
        opened = picker->directory().absolutePath();
        placed = picker->frameGeometry();
        choose(picker, logs);
    });
    QVERIFY(browse.Execute());
    QCOMPARE(browse.Folder(), logs);
    QCOMPARE(title, "Browse for folder");
    QCOMPARE(message, "Select event logs folder");
    QCOMPARE(opened, dir.path());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame's real size goes into the same calculation the picker uses, so the check holds for
    // whatever screen and window frame the test runs with.
    QCOMPARE(placed.topLeft(), TShBrowse::centredIn(area, placed.size()));
    // A UNC name of a local folder is the error text in its place.
    QCOMPARE(browse.UNCFolder(), "Not connected");
}

// The first run confirms a folder so that there is something to keep; the second is cancelled and
// must return false without touching it.
void FolderBrowserTest::cancelKeepsTheFolder() {
    QTemporaryDir dir;
    TShBrowse browse;
    whenModal<QFileDialog>([&](QFileDialog* picker) { choose(picker, dir.path()); });
    QVERIFY(browse.Execute());
    whenModal<QFileDialog>([](QFileDialog* picker) { picker->reject(); });
    QVERIFY(!browse.Execute());
    QCOMPARE(browse.Folder(), dir.path());
}

void FolderBrowserTest::vetoDisablesOk() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("bad"));
    QVERIFY(QDir(dir.path()).mkpath("good"));
    TShBrowse browse;
    QStringList asked;
    TShBrowse* sender = nullptr;
    // Returning true allows the folder. Only the last part of each path is noted, as the temporary
    // folder's name differs from run to run.
    browse.setFolderCheck([&](TShBrowse* Sender, const QString& folder) {
        sender = Sender;
        asked << QFileInfo(folder).fileName();
        return folder.endsWith("good");
    });
    // Both start with the value that fails the checks below, so the test can't pass if the lambda
    // never ran.
    bool okAfterBad = true, stillOpen = false;
    whenModal<QFileDialog>([&](QFileDialog* picker) {
        // Emitting the signal stands in for the user highlighting a folder. The check must have
        // run by the time emit returns, as the button is read straight after.
        emit picker->currentChanged(dir.filePath("bad"));
        okAfterBad = okButton(picker)->isEnabled();
        static_cast<QDialog*>(picker)->accept(); // refused while vetoed
        stillOpen = picker->isVisible();
        // The refused accept leaves the picker open, and Execute would wait on it without this.
        picker->reject();
    });
    QVERIFY(!browse.Execute());
    QVERIFY(!okAfterBad);
    QVERIFY(stillOpen);
    // Cancelled, the folder is the last one the veto was asked about.
    QCOMPARE(browse.Folder(), dir.filePath("bad"));

    // The check stays in place for a second run, and an allowed folder must enable the button
    // again after the earlier veto.
    whenModal<QFileDialog>([&](QFileDialog* picker) {
        emit picker->currentChanged(dir.filePath("good"));
        QVERIFY(okButton(picker)->isEnabled());
        choose(picker, dir.filePath("good"));
    });
    QVERIFY(browse.Execute());
    QCOMPARE(browse.Folder(), dir.filePath("good"));
    // One question per highlighted folder: neither the refused accept, nor opening the picker
    // again, nor confirming "good" asks once more.
    QCOMPARE(asked, QStringList({"bad", "good"}));
    QCOMPARE(sender, &browse);
}

QTEST_MAIN(FolderBrowserTest)
#include "FolderBrowserTest.moc"
