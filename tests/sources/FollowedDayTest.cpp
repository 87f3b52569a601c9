/*
 * Hands FollowedDay a day's lines as they were held and as a server answers now, with no server
 * involved, and checks the step that take() returns. The follower is told at which line the day
 * starts and how many lines it has, and take() swaps the day's share of the whole list for the
 * fetched lines. Growth and a completed last line must be told apart from a day whose earlier
 * lines changed, which counts as read again.
 */
#include "sources/FollowedDay.h"
#include "tests/support/TextLines.h"

#include <QTest>

class FollowedDayTest : public QObject {
    Q_OBJECT
private slots:
    void takesWhatTheServerAdded_data();
    void takesWhatTheServerAdded();
    void holdsNoMoreOfTheAnswerThanItsNewLines();
    void findsTodaysDay();
};

void FollowedDayTest::takesWhatTheServerAdded_data() {
    QTest::addColumn<QString>("day");     // as held
    QTest::addColumn<QString>("fetched"); // as the server answers now
    QTest::addColumn<int>("kept");        // of the day's lines
    QTest::addColumn<bool>("reread");
    const QString held = QStringLiteral("d|a|1\nd|a|2\nd|a|3\n");
    QTest::newRow("unchanged") << held << held << 3 << false;
    QTest::newRow("grew") << held << held + QStringLiteral("d|a|4\nd|a|5\n") << 3 << false;
    // The held day ends in "d|a", which the fetched "d|a|3" begins with. Only the first two lines
    // are kept, yet a last line that grew longer is no reread.
    QTest::newRow("last line completed")
        << QStringLiteral("d|a|1\nd|a|2\nd|a") << held + QStringLiteral("d|a|4\n") << 2 << false;
    // The second of three held lines differs, so one line is kept. A change before the day's last
    // line is no growth, hence the reread.
    QTest::newRow("a line changed")
        << held << QStringLiteral("d|a|1\nd|X|2\nd|a|3\nd|a|4\n") << 1 << true;
    QTest::newRow("shorter") << held << QStringLiteral("d|a|1\n") << 1 << true;
    QTest::newRow("other script grew")
        << QStringLiteral("d|a|Ж\nd|a|雪") << QStringLiteral("d|a|Ж\nd|a|雪片\n") << 1 << false;
    QTest::newRow("a lone surrogate added")
        << held << held + QStringLiteral("d|a|") + QChar(0xD83D) + QStringLiteral("!\n") << 3
        << false;
    QTest::newRow("was empty") << QString() << held << 0 << false;
}

// The day stands between two others; they stay whatever the day does.
void FollowedDayTest::takesWhatTheServerAdded() {
    QFETCH(QString, day);
    QFETCH(QString, fetched);
    QFETCH(int, kept);
    QFETCH(bool, reread);
    const LineList before = linesOf(u"b|b|1\nb|b|2\n");
    const LineList dayLines = linesOf(day);
    const LineList after = linesOf(u"c|c|1\n");
    LineList held = before;
    held.append(dayLines);
    held.append(after);
    FollowedDay followed(QStringLiteral("EventLog2026-12-14.txt"), before.count(),
                         dayLines.count());

    const LineList fetchedLines = linesOf(fetched);
    const FollowStep step = followed.take(held, fetchedLines);
    QCOMPARE(stringsOf(step.lines), stringsOf(before) + stringsOf(fetchedLines) + stringsOf(after));
    QCOMPARE(step.changed, fetched != day);
    // Kept lines count from the start of the whole list: "grew" keeps 2 + 3 = 5. An unchanged day
    // keeps all 6, the later day's line included.
    QCOMPARE(step.keptLines, step.changed ? before.count() + kept : held.count());
    QCOMPARE(step.reread.size(), reread ? 1 : 0);

    // Asked again, the day is what was fetched.
    const FollowStep again = followed.take(step.lines, fetchedLines);
    // This holds only if the first take moved the day's end: after "grew" the day has five lines,
    // not three.
    QVERIFY(!again.changed);
}

// Following asks for the whole day every few seconds: the lines it already
// held must not keep each answer alive.
void FollowedDayTest::holdsNoMoreOfTheAnswerThanItsNewLines() {
    // 2000 lines of more than 50 bytes make an answer of over 100,000 bytes.
    QByteArray day;
    for (int i = 0; i < 2000; ++i)
        day +=
            "2026-12-14 10:00:00|Table|a line of the day, number " + QByteArray::number(i) + "\n";
    const LineList held = memoryLines(day);
    FollowedDay followed(QStringLiteral("EventLog2026-12-14.txt"), 0, held.count());

    const LineList fetched = memoryLines(day + "2026-12-14 10:00:01|Table|new\n");
    const FollowStep step = followed.take(held, fetched);
    QCOMPARE(step.lines.count(), 2001);
    QCOMPARE(step.lines.line(2000).toString(), QStringLiteral("2026-12-14 10:00:01|Table|new"));
    // The 1000 bytes leave room for the one new line and its bookkeeping, but not for the fetched
    // answer.
    QVERIFY2(step.lines.bytesHeld() < held.bytesHeld() + 1000,
             qPrintable(QString::number(step.lines.bytesHeld() - held.bytesHeld())));
}

void FollowedDayTest::findsTodaysDay() {
    LoadedEvents events;
    events.parts = {{QStringLiteral("EventLog2026-12-13.txt"), 5, 0},
                    {QStringLiteral("EventLog2026-12-14.txt"), 7, 0}};
    QVERIFY(todaysDay(events, QDate(2026, 12, 14)).isEmpty()); // not a remote load
    events.remote = true;
    QCOMPARE(todaysDay(events, QDate(2026, 12, 14)).entry(),
             QStringLiteral("EventLog2026-12-14.txt"));
    QVERIFY(todaysDay(events, QDate(2026, 12, 15)).isEmpty());
}

QTEST_GUILESS_MAIN(FollowedDayTest)
#include "FollowedDayTest.moc"
