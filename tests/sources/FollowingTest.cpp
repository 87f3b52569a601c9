// A look at the followed logs as the window starts it, without a window: a
// folder's files that grow, are replaced or are joined by the next day's,
// and a server's day asked for again, each through a filter or none.
#include "RemoteServer.h"

#include "events/EventFilter.h"
#include "sources/Following.h"
#include "sources/LocalEventFiles.h"
#include "sources/RemoteEventFiles.h"
#include "tests/support/TextLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate Today(2026, 12, 14);
const QString Yesterday = QStringLiteral("EventLog2026-12-13.txt");
const QString TodayName = QStringLiteral("EventLog2026-12-14.txt");
const QString NextDay = QStringLiteral("EventLog2026-12-15.txt");

QByteArray line(int second, const char* type, const char* text) {
    return "2026-12-14 10:00:" + QByteArray::number(second).rightJustified(2, '0') + "|" + type +
           "|" + text + "\r\n";
}

// Error has no box in the filter; the filter hides "noise".
const QByteArray Loaded = line(1, "Table", "a") + line(2, "Table", "noise") +
                          line(3, "Error", "b") + line(4, "Login", "c");

bool writeFile(const QString& path, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

std::optional<FilterSettings> filterOrNone(bool filtered) {
    if (!filtered)
        return std::nullopt;
    FilterSettings filter;
    filter.ExcludeList = QStringList{QStringLiteral("noise")};
    return filter;
}

// The rows of lines as a load shows them.
ShownRows shownAfterLoad(const LineList& lines, const std::optional<FilterSettings>& filter) {
    if (!filter)
        return {lines, RowMap::allLines(lines.count()), 0, filter};
    FilterResult passed = filterLines(lines, *filter);
    return {lines, RowMap::ofLines(std::move(passed.passed)), passed.otherTypesHidden, filter};
}

// The lines of the folder's event logs, as a load of them all reads them.
QStringList folderLines(const QString& folder) {
    return stringsOf(LocalEventFiles::LoadLocalFiles(folder, LocalEventFiles::ListLogFolder(folder))
                         .events.LoadedLines);
}

// The texts of the rows, and how many lines of other types they hide.
QStringList rowTexts(const ShownRows& shown) {
    QStringList texts;
    for (int row = 0; row < shown.rows.count(); ++row)
        texts.append(shown.lines.line(shown.rows.line(row).value).toString());
    return texts << QStringLiteral("%1 hidden").arg(shown.otherTypesHidden);
}

// What is followed and shown, as the window keeps it: a look's result takes
// effect as the window shows it.
struct Follower {
    FollowedLogs followed;
    ShownRows shown;

    FollowStep look() {
        FollowUpdate update = followed.lookAgain(shown, LoadReport::none());
        if (update.followed)
            followed = std::move(*update.followed);
        if (update.step.changed)
            shown = {update.step.lines, update.rows.rows, update.rows.otherTypesHidden,
                     shown.filter};
        return update.step;
    }
};

// The test server speaks plain http: no certificate to trust.
class NoTrust : public CertificateTrust {
public:
    QString readTrustedCertificates() override { return {}; }
    void writeTrustedCertificates(const QString&) override {}
};

enum class FolderChange { Grows, NextDay, Replaced, CutShort };
enum class DayChange { Grows, LineChanged, ServerGone };

} // namespace

class FollowingTest : public QObject {
    Q_OBJECT
private slots:
    void followsAFolder_data();
    void followsAFolder();
    void followsAServersDay_data();
    void followsAServersDay();
};

void FollowingTest::followsAFolder_data() {
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<FolderChange>("change");
    QTest::addColumn<QStringList>("reread");
    QTest::addColumn<QStringList>("added");
    for (const bool filtered : {false, true}) {
        const char* by = filtered ? "filtered" : "unfiltered";
        QTest::addRow("a file grows, %s", by)
            << filtered << FolderChange::Grows << QStringList() << QStringList();
        QTest::addRow("the next day's file appears, %s", by)
            << filtered << FolderChange::NextDay << QStringList() << QStringList{NextDay};
        QTest::addRow("a file replaced, %s", by)
            << filtered << FolderChange::Replaced << QStringList{TodayName} << QStringList();
        QTest::addRow("a file cut short, %s", by)
            << filtered << FolderChange::CutShort << QStringList{TodayName} << QStringList();
    }
}

// After each look the lines are those a load of the folder gives, and the
// rows those the filter gives for all of them.
void FollowingTest::followsAFolder() {
    QFETCH(bool, filtered);
    QFETCH(FolderChange, change);
    QFETCH(QStringList, reread);
    QFETCH(QStringList, added);
    QTemporaryDir dir;
    const QString today = dir.filePath(TodayName);
    QVERIFY(writeFile(today, Loaded));
    const LoadResult loaded = LocalEventFiles::LoadLocalFiles(dir.path(), {TodayName});
    QCOMPARE(loaded.error, QString());
    Follower f{FollowedLogs(loaded.events, Today),
               shownAfterLoad(loaded.events.LoadedLines, filterOrNone(filtered))};
    QVERIFY(!f.followed.isRemote());
    // The first look finds the folder as it is.
    const FollowStep first = f.look();
    QCOMPARE(first.error, QString());
    QVERIFY(!first.changed);

    switch (change) {
    case FolderChange::Grows:
        QVERIFY(writeFile(today,
                          line(5, "Table", "d") + line(6, "Table", "noise") + line(7, "Error", "e"),
                          QIODevice::Append));
        break;
    case FolderChange::NextDay:
        QVERIFY(writeFile(dir.filePath(NextDay), line(8, "Table", "f") + line(9, "Error", "g")));
        break;
    case FolderChange::Replaced:
        QVERIFY(QFile::remove(today));
        QVERIFY(writeFile(today, line(10, "Table", "x") + line(11, "Table", "noise")));
        break;
    case FolderChange::CutShort:
        QVERIFY(
            writeFile(today, line(1, "Table", "a"), QIODevice::WriteOnly | QIODevice::Truncate));
        break;
    }
    const FollowStep step = f.look();
    QCOMPARE(step.error, QString());
    QVERIFY(step.changed);
    QCOMPARE(step.reread, reread);
    QCOMPARE(step.added, added);
    QCOMPARE(stringsOf(f.shown.lines), folderLines(dir.path()));
    QCOMPARE(rowTexts(f.shown), rowTexts(shownAfterLoad(f.shown.lines, f.shown.filter)));

    // What was shown is followed on from where it ends.
    QVERIFY(writeFile(added.isEmpty() ? today : dir.filePath(NextDay), line(12, "Login", "z"),
                      QIODevice::Append));
    const FollowStep next = f.look();
    QVERIFY(next.changed);
    QVERIFY(next.reread.isEmpty());
    QCOMPARE(stringsOf(f.shown.lines), folderLines(dir.path()));
    QCOMPARE(stringsOf(f.shown.lines).last(), QStringLiteral("2026-12-14 10:00:12|Login|z"));
    QCOMPARE(rowTexts(f.shown), rowTexts(shownAfterLoad(f.shown.lines, f.shown.filter)));
}

void FollowingTest::followsAServersDay_data() {
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<DayChange>("change");
    QTest::addColumn<QStringList>("reread");
    for (const bool filtered : {false, true}) {
        const char* by = filtered ? "filtered" : "unfiltered";
        QTest::addRow("the day grows, %s", by) << filtered << DayChange::Grows << QStringList();
        QTest::addRow("a line of the day changed, %s", by)
            << filtered << DayChange::LineChanged << QStringList{TodayName};
        QTest::addRow("the server is gone, %s", by)
            << filtered << DayChange::ServerGone << QStringList();
    }
}

// Yesterday's day stands before today's and stays. The server wants the
// session cookie of the load: the day is asked for again through the load's
// client, with its fields.
void FollowingTest::followsAServersDay() {
    QFETCH(bool, filtered);
    QFETCH(DayChange, change);
    QFETCH(QStringList, reread);
    QTemporaryDir dir;
    const QString today = dir.filePath(TodayName);
    QVERIFY(writeFile(dir.filePath(Yesterday), line(0, "Table", "yesterday")));
    QVERIFY(writeFile(today, Loaded));
    RemoteServer server;
    QVERIFY2(server.start({"--folder", dir.path(), "--password", "pw", "--cookie", "session=7"}),
             qPrintable(server.error()));
    NoTrust trust;
    auto source = std::make_shared<const RemoteSource>(
        RemoteSource{std::make_shared<RemoteEventFiles>(trust),
                     {"127.0.0.1", QString::number(server.port()), "api", "pw"}});
    const LoadResult loaded = fetchDays(source, {Yesterday, TodayName});
    QCOMPARE(loaded.error, QString());
    QVERIFY(loaded.events.source == source);
    Follower f{FollowedLogs(loaded.events, Today),
               shownAfterLoad(loaded.events.LoadedLines, filterOrNone(filtered))};
    QVERIFY(f.followed.isRemote());
    QVERIFY(!f.followed.isEmpty());
    const FollowStep first = f.look();
    QCOMPARE(first.error, QString());
    QVERIFY(!first.changed);

    QByteArray served = Loaded;
    switch (change) {
    case DayChange::Grows:
        served += line(5, "Table", "d") + line(6, "Table", "noise") + line(7, "Error", "e");
        break;
    case DayChange::LineChanged:
        served = line(1, "Table", "a") + line(2, "Table", "rewritten") + line(3, "Table", "noise");
        break;
    case DayChange::ServerGone:
        server.stop();
        break;
    }
    QVERIFY(writeFile(today, served));
    const FollowStep step = f.look();
    QCOMPARE(stringsOf(f.shown.lines),
             stringsOf(memoryLines(line(0, "Table", "yesterday") + served)));
    QCOMPARE(rowTexts(f.shown), rowTexts(shownAfterLoad(f.shown.lines, f.shown.filter)));
    QCOMPARE(step.reread, reread);
    if (change == DayChange::ServerGone) {
        QCOMPARE(step.error, QStringLiteral("Could not connect to http://127.0.0.1:%1/api")
                                 .arg(source->connection.port));
        QVERIFY(!step.changed);
        return;
    }
    QCOMPARE(step.error, QString());
    QVERIFY(step.changed);

    // Asked again, the day is what was shown.
    QVERIFY(!f.look().changed);
}

QTEST_GUILESS_MAIN(FollowingTest)
#include "FollowingTest.moc"
