#include "events/EventLine.h"
#include "events/LineList.h"

#include <QTest>
#include <cstring>

namespace {

// One line stored both ways the table may hold it: in 8 bits when it allows
// that, and in 16 bits when its chunk holds some non-Latin-1 text.
QList<LineList> storedBothWays(const QString& line) {
    const LineList wide = LineList::fromText(line + QStringLiteral("\n\u20AC"));
    LineList first;
    first.append(wide, 0, 1);
    return {LineList::fromText(line + QStringLiteral("\n")), first};
}

} // namespace

class EventLineTest : public QObject {
    Q_OBJECT
private slots:
    void splitsFields_data();
    void splitsFields();
    void cutsDescriptionAt9999();
    void cutsLines_data();
    void cutsLines();
    void keepsStorageOfEachChunk();
    void appendsRunsOfLines();
};

void EventLineTest::splitsFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");

    QTest::newRow("ordinary") << "2026-11-03 14:22:07|Login|Player logged in"
                              << "2026-11-03 14:22:07"
                              << "Login"
                              << "Player logged in";
    QTest::newRow("empty line") << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("shorter than 19") << "2026-11-03"
                                     << "2026-11-03"
                                     << ""
                                     << "";
    QTest::newRow("exactly 19") << "2026-11-03 14:22:07"
                                << "2026-11-03 14:22:07"
                                << ""
                                << "";
    QTest::newRow("exactly 20") << "2026-11-03 14:22:07|"
                                << "2026-11-03 14:22:07"
                                << ""
                                << "";
    QTest::newRow("bar inside time is no separator") << "2026|11-03 14:22:07|Table|x"
                                                     << "2026|11-03 14:22:07"
                                                     << "Table"
                                                     << "x";
    QTest::newRow("position 20 dropped whatever it is") << "2026-11-03 14:22:07XTable|x"
                                                        << "2026-11-03 14:22:07"
                                                        << "Table"
                                                        << "x";
    QTest::newRow("bar at 20 then bar at 21 gives empty type") << "2026-11-03 14:22:07||desc"
                                                               << "2026-11-03 14:22:07"
                                                               << ""
                                                               << "desc";
    QTest::newRow("no bar in rest") << "2026-11-03 14:22:07 just text"
                                    << "2026-11-03 14:22:07"
                                    << ""
                                    << "just text";
    QTest::newRow("further bars belong to description") << "2026-11-03 14:22:07|Table|a|b||c"
                                                        << "2026-11-03 14:22:07"
                                                        << "Table"
                                                        << "a|b||c";
    QTest::newRow("type with nothing after bar") << "2026-11-03 14:22:07|Audit|"
                                                 << "2026-11-03 14:22:07"
                                                 << "Audit"
                                                 << "";
    QTest::newRow("letters as time are not validated") << "abcdefghijklmnopqrs|API|call"
                                                       << "abcdefghijklmnopqrs"
                                                       << "API"
                                                       << "call";
    QTest::newRow("utf16 text") << QString::fromUtf8("2026-11-03 14:22:07|Chat|€ and ü")
                                << "2026-11-03 14:22:07"
                                << "Chat" << QString::fromUtf8("€ and ü");
}

void EventLineTest::splitsFields() {
    QFETCH(QString, line);
    QFETCH(QString, time);
    QFETCH(QString, type);
    QFETCH(QString, description);
    const EventRow expected{time, type, description};

    QCOMPARE(SplitEventLine(QStringView(line)), expected);
    for (const LineList& stored : storedBothWays(line)) {
        QCOMPARE(stored.count(), 1);
        QCOMPARE(stored.at(0), line);
        QCOMPARE(SplitEventLine(stored.line(0)), expected);
    }
}

void EventLineTest::cutsDescriptionAt9999() {
    const QString head = QStringLiteral("2026-11-03 14:22:07|Table|");
    for (const QString& description :
         {QString(9999, u'd'), QString(10000, u'd'), QString(20000, u'e') + u'|'}) {
        const QString line = head + description;
        for (const LineList& stored : storedBothWays(line)) {
            const EventRow row = SplitEventLine(stored.line(0));
            QCOMPARE(row.Description, description.left(9999));
            QCOMPARE(stored.line(0).size(), line.size()); // the line keeps its length
        }
    }
    // Without a bar the rest is the description, cut the same way.
    const QString noBar = QStringLiteral("2026-11-03 14:22:07 ") + QString(12000, u'x');
    QCOMPARE(SplitEventLine(QStringView(noBar)).Description, QString(9999, u'x'));
}

void EventLineTest::cutsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("no break at end") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("break at end adds no line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("two breaks at end add one empty line") << "a\r\n\r\n" << QStringList{"a", ""};
    QTest::newRow("lone break") << "\n" << QStringList{""};
    QTest::newRow("CR, LF and CR LF") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("NUL is dropped, not an end")
        << QString::fromUtf16(u"a\0b\r\n\0\0c", 9) << QStringList{"ab", "c"};
    QTest::newRow("NULs between CR and LF")
        << QString::fromUtf16(u"a\r\0\nb", 5) << QStringList{"a", "b"};
    QTest::newRow("only NULs") << QString(5, QChar(0)) << QStringList{};
    QTest::newRow("line of NULs still ends")
        << QString::fromUtf16(u"\0\0\r\nx", 5) << QStringList{"", "x"};
    QTest::newRow("non-Latin-1 text") << QString::fromUtf8("€\r\nü\n") << QStringList{"€", "ü"};
    QTest::newRow("long runs without breaks") << QString(100, u'x') + "\r\n" + QString(33, u'y')
                                              << QStringList{QString(100, u'x'), QString(33, u'y')};
}

void EventLineTest::cutsLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    QCOMPARE(LineList::fromText(text).toStringList(), lines);

    // The in-place Latin-1 cut gives the same lines.
    bool latin1 = true;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() <= 0xFF;
    if (latin1) {
        const QByteArray bytes = text.toLatin1();
        BigBuffer buffer(std::size_t(bytes.size()) + 2);
        std::memcpy(buffer.data() + 2, bytes.constData(), std::size_t(bytes.size()));
        LineList list;
        list.appendChunk(LineCutter::cutBytes(std::move(buffer), 2, std::size_t(bytes.size()) + 2));
        QCOMPARE(list.toStringList(), lines);
    }
}

void EventLineTest::keepsStorageOfEachChunk() {
    QCOMPARE(
        LineList::fromText(QString::fromUtf8("caf\u00e9\r\nx")).segments().front().chunk->width(),
        TextChunk::Width::Bytes);
    QCOMPARE(LineList::fromText(QString::fromUtf8("\u20ac\r\nx")).segments().front().chunk->width(),
             TextChunk::Width::Utf16);
}

void EventLineTest::appendsRunsOfLines() {
    const LineList a = LineList::fromText(QStringLiteral("a1\na2\na3\n"));
    const LineList b = LineList::fromText(QString::fromUtf8("b1\n\u20ac\n\nb4\n"));
    LineList all;
    all.append(a);
    all.append(b);
    all.append(a, 1, 1);
    all.append(all, 2, 3); // from itself, across the two chunks
    QCOMPARE(all.toStringList(), (QStringList{"a1", "a2", "a3", "b1", QString::fromUtf8("€"), "",
                                              "b4", "a2", "a3", "b1", QString::fromUtf8("€")}));
    QCOMPARE(all.text(), all.toStringList().join("\r\n") + "\r\n");
    all.clear();
    QCOMPARE(all.count(), 0);
    QCOMPARE(all.text(), QString());

    // A list holds the chunks it points at after the lists they came from are gone.
    LineList kept;
    {
        const LineList day = LineList::fromText(QStringLiteral("x\ny\n"));
        kept.append(day, 1, 1);
        kept.append(day);
        kept.append(kept);
    }
    QCOMPARE(kept.toStringList(), (QStringList{"y", "x", "y", "y", "x", "y"}));
}

QTEST_GUILESS_MAIN(EventLineTest)
#include "EventLineTest.moc"
