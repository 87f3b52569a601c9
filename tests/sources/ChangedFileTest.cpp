// A file whose text stays in it changes while its lines are shown: it is
// cut short, emptied, written over, replaced, renamed or deleted. Every pass
// that reads it again fails with a message that names it, lines read before
// stay as they were, and none shows another file's bytes; a file that only
// grew reads on as before.
#include "events/EventExport.h"
#include "events/EventFilter.h"
#include "events/RowFind.h"
#include "events/TimeBuckets.h"
#include "platform/PlatformError.h"
#include "platform/WorkProgress.h"
#include "sources/EventLogFileText.h"
#include "tests/support/TextLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray dayText(char tag) {
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("2026-11-03 10:%1:00|Table|%2 line %3\r\n")
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(QLatin1Char(tag))
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .toLatin1();
    return text;
}

void write(const QString& path, const QByteArray& bytes,
           QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

enum class Change { Truncated, Emptied, WrittenOver, Replaced, Renamed, Deleted, Grown };

void change(Change how, const QString& path) {
    const QByteArray other = dayText('b');
    switch (how) {
    case Change::Truncated:
        QVERIFY(QFile::resize(path, other.size() / 2));
        break;
    case Change::Emptied:
        QVERIFY(QFile::resize(path, 0));
        break;
    case Change::WrittenOver: // the same file, the same size, other bytes
        write(path, other);
        break;
    case Change::Replaced: // another file of the same size takes its name
        write(path + ".new", other);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + ".new", path));
        break;
    case Change::Renamed:
        QVERIFY(QFile::rename(path, path + ".old"));
        break;
    case Change::Deleted:
        QVERIFY(QFile::remove(path));
        break;
    case Change::Grown:
        write(path, "2026-11-03 11:00:00|Table|later\r\n", QIODevice::Append);
        break;
    }
}

} // namespace

class ChangedFileTest : public QObject {
    Q_OBJECT

private slots:
    void passesFailNamingTheFile_data();
    void passesFailNamingTheFile();
};

void ChangedFileTest::passesFailNamingTheFile_data() {
    QTest::addColumn<Change>("how");
    QTest::newRow("cut short") << Change::Truncated;
    QTest::newRow("emptied") << Change::Emptied;
    QTest::newRow("written over in place, same size") << Change::WrittenOver;
    QTest::newRow("replaced by another of the same size") << Change::Replaced;
    QTest::newRow("renamed") << Change::Renamed;
    QTest::newRow("deleted") << Change::Deleted;
    QTest::newRow("grown, which is no change") << Change::Grown;
}

void ChangedFileTest::passesFailNamingTheFile() {
    QFETCH(Change, how);
    QTemporaryDir dir;
    const QString path = dir.filePath("EventLog2026-11-03.txt");
    const QByteArray text = dayText('a');
    write(path, text);
    // Small blocks: the passes read the file again in many pieces.
    const LineList lines = indexEventLogFile(path, 1000).lines;
    const QStringList before = QString::fromLatin1(text).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.count(), before.size());
    // The first rows are on screen: read before the change.
    QCOMPARE(lines.line(0).toString(), before[0]);

    change(how, path);
    const bool changed = how != Change::Grown;
    QCOMPARE(lines.line(0).toString(), before[0]);
    QCOMPARE(lines.line(250).toString(), changed ? QString() : before[250]);
    QCOMPARE(lines.readFailure().contains("EventLog2026-11-03.txt"), changed);

    const RowMap rows = RowMap::allLines(lines.count());
    const auto failsNamingFile = [&](auto pass) {
        try {
            pass();
        } catch (const PlatformError& e) {
            return e.text().contains("EventLog2026-11-03.txt") && e.text().contains("changed") &&
                   !e.detail().isEmpty();
        }
        return false;
    };
    FilterSettings include;
    include.IncludeList = {QStringLiteral("line 0250")};
    QCOMPARE(failsNamingFile([&] { filterLines(lines, include); }), changed);
    const RowFind find(lines, rows, {QStringLiteral("no such text")});
    QCOMPARE(failsNamingFile([&] { find.count(WorkProgress::none()); }), changed);
    const HighlightRule rule{QStringLiteral("line 02")};
    QCOMPARE(failsNamingFile([&] { countByTime(lines, rows, WorkProgress::none(), {}, rule); }),
             changed);
    // The strip counts from the minutes it kept, which need no reading.
    QVERIFY(countByTime(lines, rows, WorkProgress::none()).has_value());
    const QString exported = dir.filePath("export.txt");
    QCOMPARE(failsNamingFile([&] { exportEvents(lines, rows, exported, WorkProgress::none()); }),
             changed);
    QCOMPARE(QFile::exists(exported), !changed);
    if (!changed) {
        QCOMPARE(filterLines(lines, include).passed.size(), std::size_t(1));
        QCOMPARE(find.count(WorkProgress::none()), 0);
    }
}

QTEST_GUILESS_MAIN(ChangedFileTest)
#include "ChangedFileTest.moc"
