/*
 * Follows real files in a temporary folder. Each test loads them with TStringList2, gives
 * FollowedFiles the path, line count and bytes read of each, changes the files and calls lookAgain
 * with the lines held. The step it returns holds the new whole list, how many leading lines
 * stayed, and which files were read again or added. Its lines are what the next look must be
 * given, since the follower places new lines by the counts it keeps.
 */
#include "sources/FollowedFiles.h"
#include "tests/support/TextLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Coding { Ansi, Utf8, Utf16Le, Utf16Be };

// Puts the encoding's byte order mark before the text, except for ANSI, which has none. ANSI goes
// through Latin-1, so its rows may hold only characters that Latin-1 has.
QByteArray encoded(const QString& text, Coding coding) {
    switch (coding) {
    case Coding::Ansi:
        return text.toLatin1();
    case Coding::Utf8:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Coding::Utf16Le:
        return "\xFF\xFE" + utf16Bytes(text);
    case Coding::Utf16Be:
        return "\xFE\xFF" + utf16Bytes(text, true);
    }
    return {};
}

// False when the file does not open or takes fewer bytes than given. The file closes on return, so
// the bytes are on disk before the next look. WriteOnly alone empties an existing file, while
// Append keeps it.
bool writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// The lines a load of these bytes gives, and what it read.
LoadedPart loadedPart(const QString& path, const LineList& lines, qint64 bytes) {
    return {path, lines.count(), bytes};
}

// Where the last break of bytes ends, in a whole number of units after the
// mark; 0 when there is none.
qsizetype endOfLastBreak(const QByteArray& bytes, Coding coding) {
    // This works on the bytes alone, apart from the reader under test, so that the test has its
    // own idea of where complete lines end.
    const bool wide = coding == Coding::Utf16Le || coding == Coding::Utf16Be;
    const qsizetype mark = coding == Coding::Ansi ? 0 : coding == Coding::Utf8 ? 3 : 2;
    // A file cut inside its mark has no text yet, and so no break.
    if (bytes.size() < mark)
        return 0;
    const int unit = wide ? 2 : 1;
    // Starts at the last whole unit and leaves out a half-written one. With 7 bytes of UTF-16, 2
    // are the mark and 5 / 2 * 2 = 4 are whole units, so i starts at 2 + 4 - 2 = 4 and byte 6 is
    // ignored. With nothing after the mark, i starts below it and the loop does not run.
    for (qsizetype i = mark + (bytes.size() - mark) / unit * unit - unit; i >= mark; i -= unit) {
        // Going through uchar keeps bytes from 0x80 up from being sign-extended where char is
        // signed. Wide units are compared whole, as a byte 0x0A may be half of another character.
        const char16_t u = !wide ? char16_t(uchar(bytes[i]))
                           : coding == Coding::Utf16Le
                               ? char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8)
                               : char16_t(uchar(bytes[i]) << 8 | uchar(bytes[i + 1]));
        // A CR ends a line at once, even if its LF is still to come. When the LF arrives, the end
        // moves on by one unit.
        if (u == u'\n' || u == u'\r')
            return i + unit;
    }
    return 0;
}

} // namespace

class FollowedFilesTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatWasAppended_data();
    void readsWhatWasAppended();
    void readsAReplacedFileAgain_data();
    void readsAReplacedFileAgain();
    void addsTheNextDaysFile();
    void keepsTheFilesInOrder();
};

void FollowedFilesTest::readsWhatWasAppended_data() {
    QTest::addColumn<Coding>("coding");
    QTest::addColumn<QString>("text");
    const QString plain = QStringLiteral("2026-12-14 09:00:01|Login|Ann\r\n"
                                         "2026-12-14 09:00:02|Table|7 seats\n"
                                         "2026-12-14 09:00:03|Error|disk\r"
                                         "2026-12-14 09:00:04|Logout|Ann\n\r");
    // In UTF-8 these characters take two, three and four bytes, and the one outside the basic
    // plane takes two units in UTF-16, so the splits fall inside sequences of each length and
    // between surrogates.
    const QString names = QStringLiteral("2026-12-14 09:00:01|Login|Кузнецова\r\n"
                                         "2026-12-14 09:00:02|Chat|雪 \U0001F600 ok\n"
                                         "2026-12-14 09:00:03|Table|café\r\n");
    QTest::newRow("ANSI, every break") << Coding::Ansi << plain;
    // QStringLiteral takes its length from the array, so the text goes on past the first NUL and
    // keeps the last one.
    QTest::newRow("ANSI, NULs inside and after")
        << Coding::Ansi << QStringLiteral("a|b|c\0d\r\n\0\0x|y|z\n\0");
    QTest::newRow("UTF-8, every break") << Coding::Utf8 << plain;
    QTest::newRow("UTF-8, other scripts") << Coding::Utf8 << names;
    QTest::newRow("UTF-16 LE, other scripts") << Coding::Utf16Le << names;
    QTest::newRow("UTF-16 BE, every break") << Coding::Utf16Be << plain;
}

// Loads the text's first bytes, then appends the rest a byte at a time and
// looks after each: every split (mid-line, mid-sequence, mid-unit, between
// CR and LF, inside the mark) must show the complete lines written so far,
// and keep the line the load read without its break until it is complete.
void FollowedFilesTest::readsWhatWasAppended() {
    QFETCH(Coding, coding);
    QFETCH(QString, text);
    const QByteArray bytes = encoded(text, coding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EventLog2026-12-14.txt"));
    // Each start length is followed to the full text, both ends included: the 18 bytes of the NUL
    // row give 19 + 18 + ... + 1 = 190 looks. At 0 the load finds an empty file, at the full size
    // nothing is appended.
    for (qsizetype loaded = 0; loaded <= bytes.size(); ++loaded) {
        QVERIFY(writeFile(path, bytes.left(loaded), QIODevice::WriteOnly | QIODevice::Truncate));
        TStringList2 load;
        load.LoadFromFile(path);
        // The load must count all bytes, an unfinished line or character at the end included,
        // because following goes on from this count.
        QCOMPARE(load.bytesRead(), loaded);
        FollowedFiles followed({loadedPart(path, load, load.bytesRead())});
        LineList held = load;
        // The first round appends nothing, so it also checks a look at an untouched file.
        for (qsizetype written = loaded; written <= bytes.size(); ++written) {
            if (written > loaded)
                QVERIFY(writeFile(path, bytes.mid(written - 1, 1), QIODevice::Append));
            const FollowStep step = followed.lookAgain(held);
            const QByteArray now = bytes.left(written);
            const qsizetype complete = endOfLastBreak(now, coding);
            // Until a break is written past those the load saw, the load's own lines stand. Loaded
            // with 5 bytes of the plain ANSI text, the list shows "2026-" until byte 30, the first
            // CR, completes the line. From then on only complete lines are expected, and an
            // unfinished tail is left out.
            const QStringList expected =
                stringsOf(complete > endOfLastBreak(bytes.left(loaded), coding)
                              ? fileLines(now.left(complete))
                              : LineList(load));
            const QByteArray where = QByteArray::number(loaded) + "+" + QByteArray::number(written);
            QVERIFY2(stringsOf(step.lines) == expected, where);
            // Growth must not pass for a replaced file, wherever the split falls.
            QVERIFY2(step.reread.isEmpty(), where);
            // The kept count is a promise about the list passed in: that many leading lines read
            // the same before and after.
            QVERIFY2(stringsOf(step.lines).mid(0, step.keptLines) ==
                         stringsOf(held).mid(0, step.keptLines),
                     where);
            // A line read again with its break may read as before.
            QVERIFY2(step.changed || stringsOf(step.lines) == stringsOf(held), where);
            // The follower has moved on with this step, so the next look needs these lines and not
            // the load's.
            held = step.lines;
        }
    }
}

void FollowedFilesTest::readsAReplacedFileAgain_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("appended"); // to the new file: "z|z|z" and a break
    const QByteArray line = "z|z|z\r\n";
    QTest::newRow("truncated") << QByteArray("a|b|1\r\na|b|2\r\n") << QByteArray("a|b|1\r\n")
                               << line;
    QTest::newRow("emptied") << QByteArray("a|b|1\r\na|b|2\r\n") << QByteArray() << line;
    // Both are 7 bytes long, so the size alone cannot show the change.
    QTest::newRow("replaced, same size")
        << QByteArray("a|b|1\r\n") << QByteArray("x|y|9\r\n") << line;
    // It grew from 7 to 21 bytes, as an appended file might, but its first bytes are not those
    // that were loaded.
    QTest::newRow("replaced, larger")
        << QByteArray("a|b|1\r\n") << QByteArray("x|y|9\r\nx|y|8\r\nx|y|7\r\n") << line;
    // The appended line is in UTF-16 too, as it has to continue the new file and not the old one.
    QTest::newRow("replaced, other encoding")
        << QByteArray("a|b|1\r\n")
        << QByteArray("\xFF\xFE" + utf16Bytes(QStringLiteral("Ж|b|1\r\nq|r|2\r\n")))
        << utf16Bytes(QString::fromLatin1(line));
}

void FollowedFilesTest::readsAReplacedFileAgain() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, appended);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EventLog2026-12-14.txt"));
    QVERIFY(writeFile(path, before, QIODevice::WriteOnly));
    TStringList2 load;
    load.LoadFromFile(path);
    FollowedFiles followed({loadedPart(path, load, load.bytesRead())});
    QCOMPARE(followed.lookAgain(load).changed, false);

    // A rotation writes a new file under the old name.
    QVERIFY(QFile::remove(path));
    QVERIFY(writeFile(path, after, QIODevice::WriteOnly));
    const FollowStep step = followed.lookAgain(load);
    QCOMPARE(step.reread, QStringList{QStringLiteral("EventLog2026-12-14.txt")});
    // Nothing is kept of a file read again, even in the "truncated" row, where the first line
    // reads as before.
    QCOMPARE(step.keptLines, 0);
    QCOMPARE(stringsOf(step.lines), stringsOf(fileLines(after)));

    // Read again, the file is followed from its new end.
    QVERIFY(writeFile(path, appended, QIODevice::Append));
    const FollowStep next = followed.lookAgain(step.lines);
    QVERIFY(next.reread.isEmpty());
    // All lines of the reread stay, three in the "replaced, larger" row and none in "emptied", and
    // just the appended line follows them.
    QCOMPARE(next.keptLines, step.lines.count());
    QCOMPARE(stringsOf(next.lines).mid(next.keptLines), QStringList{QStringLiteral("z|z|z")});
}

void FollowedFilesTest::addsTheNextDaysFile() {
    QTemporaryDir dir;
    const QString today = dir.filePath(QStringLiteral("EventLog2026-12-14.txt"));
    QVERIFY(writeFile(today, "2026-12-14 23:59:59|Login|Ann\r\n", QIODevice::WriteOnly));
    TStringList2 load;
    load.LoadFromFile(today);
    FollowedFiles followed({loadedPart(today, load, load.bytesRead())});
    QCOMPARE(followed.lookAgain(load).changed, false);

    // An older day appearing is not the next one; other names are no event logs.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("EventLog2026-12-01.txt")), "old|x|1\r\n",
                      QIODevice::WriteOnly));
    QVERIFY(
        writeFile(dir.filePath(QStringLiteral("notes.txt")), "n|x|1\r\n", QIODevice::WriteOnly));
    // The second line has no break yet. Unlike a line that a load found unfinished, it is not
    // shown until it is complete.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("EventLog2026-12-15.txt")),
                      "2026-12-15 00:00:01|Login|Bo\r\n2026-12-15 00:00:02|Ta",
                      QIODevice::WriteOnly));
    const FollowStep step = followed.lookAgain(load);
    QCOMPARE(step.added, QStringList{QStringLiteral("EventLog2026-12-15.txt")});
    QCOMPARE(step.keptLines, 1);
    QCOMPARE(stringsOf(step.lines), QStringList({QStringLiteral("2026-12-14 23:59:59|Login|Ann"),
                                                 QStringLiteral("2026-12-15 00:00:01|Login|Bo")}));
    // The later day's file is now followed as well, while the older day and the notes are not.
    QCOMPARE(followed.files().size(), std::size_t(2));
}

// A day before the last that grows puts its lines before the later day's.
void FollowedFilesTest::keepsTheFilesInOrder() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("EventLog2026-12-13.txt"));
    const QString second = dir.filePath(QStringLiteral("EventLog2026-12-14.txt"));
    QVERIFY(writeFile(first, "d1|a|1\r\nd1|a|2", QIODevice::WriteOnly));
    QVERIFY(writeFile(second, "d2|b|1\r\n", QIODevice::WriteOnly));
    TStringList2 one, two;
    one.LoadFromFile(first);
    two.LoadFromFile(second);
    LineList held = one;
    held.append(two);
    // The parts stand in the order in which their lines were joined in held, since each file's
    // lines are found by the counts of those before it.
    FollowedFiles followed(
        {loadedPart(first, one, one.bytesRead()), loadedPart(second, two, two.bytesRead())});
    QVERIFY(writeFile(first, " more\r\nd1|a|3\r\n", QIODevice::Append));
    QVERIFY(writeFile(second, "d2|b|2\r\n", QIODevice::Append));
    const FollowStep step = followed.lookAgain(held);
    // Only "d1|a|1" stays in place. The load had read "d1|a|2" without its break, so that line is
    // replaced by the completed one, and "d2|b|1", though unchanged, moves from index 2 to 3.
    QCOMPARE(step.keptLines, 1);
    QCOMPARE(stringsOf(step.lines),
             QStringList({QStringLiteral("d1|a|1"), QStringLiteral("d1|a|2 more"),
                          QStringLiteral("d1|a|3"), QStringLiteral("d2|b|1"),
                          QStringLiteral("d2|b|2")}));
}

QTEST_GUILESS_MAIN(FollowedFilesTest)
#include "FollowedFilesTest.moc"
