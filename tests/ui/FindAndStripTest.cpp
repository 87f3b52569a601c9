// The main window's find bar and its strip of events over time: finding rows
// either way with the wrap and its notice, match case, the count, the marks,
// the rows of a filter; the strip's buckets and counts, a click on a bar, a
// drag that sets the filter's time range, the strip hidden and remembered,
// the rows of the first highlight rule marked on its bars, and what it says
// to a screen reader. Also the worker that keeps only the latest result.
#include "app/Startup.h"
#include "events/EventFilter.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"
#include "ui/BackgroundWork.h"
#include "ui/Filters.h"
#include "ui/FindBar.h"
#include "ui/HighlightRulesDialog.h"
#include "ui/Main.h"
#include "ui/MaskedTimeEdit.h"
#include "ui/TimeStrip.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <memory>

namespace {

const QStringList Lines = {
    "2026-11-03 10:00:05|Login|Player \"Ann\" logged in",       // 0
    "2026-11-03 10:00:09|Table|Table 'Oslo': Ann wins 4.00",    // 1
    "2026-11-03 10:01:00|Logout|Player \"Bob\" logged out",     // 2
    "2026-11-03 10:02:30|Login|Player \"ANN\" LOGGED IN again", // 3
    "short",                                                    // 4
    "2026-11-03 12:59:59|Table|Table 'Rome': Bob wins 2.00",    // 5
};

struct Window {
    LoadedEvents loaded;
    TMainForm form{loaded};
    TFilterForm filters{&form};

    Window() { form.FilterForm = &filters; }

    void load(const QStringList& lines) {
        loaded.LoadedLines = linesOf(lines.join("\r\n") + "\r\n");
        loaded.LoadedFileCount = 1;
        form.showLoadedEvents(loaded);
        waitForWork(form);
    }
    void showActive() {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    FindBar* bar() const { return form.findChild<FindBar*>("FindBar"); }
    TimeStrip* strip() const { return form.findChild<TimeStrip*>("TimeStrip"); }
    QAction* stripAction() const {
        for (QAction* action : form.EView->actions())
            if (action->text() == "Events over Time")
                return action;
        return nullptr;
    }
    QString status(int panel) const {
        return form.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))
            ->text();
    }
    // Types into the find bar, opened with Ctrl+F from the list, and waits
    // for the count.
    void typeFind(const QString& text, bool matchCase = false) {
        form.EView->setFocus();
        QTest::keyClick(form.EView, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar()->isVisible());
        QVERIFY(bar()->FindEdit->hasFocus());
        bar()->MatchCaseCB->setChecked(matchCase);
        bar()->FindEdit->clear();
        QTest::keyClicks(bar()->FindEdit, text);
        QTRY_VERIFY(!bar()->CountLabel->text().isEmpty() &&
                    bar()->CountLabel->text() != FindBar::Counting);
    }
    // The bars, and the marks that follow them.
    void waitForStrip() const {
        QTRY_VERIFY(strip()->hasBuckets());
        QTRY_VERIFY(!form.isCountingRows());
    }
};

// Answers the next popup menu with its first entry, or dismisses it.
void whenOffered(bool accept, QString* offer = nullptr) {
    whenShown<QMenu>([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                     [accept, offer](QMenu* menu) {
                         if (offer)
                             *offer = menu->actions().value(0)->text();
                         if (!accept) {
                             QTest::keyClick(menu, Qt::Key_Escape);
                             return;
                         }
                         menu->setActiveAction(menu->actions().value(0));
                         QTest::keyClick(menu, Qt::Key_Return);
                     });
}

// "bucket:count@first row" of every bucket that holds rows.
QString filled(const TimeBuckets& buckets) {
    QStringList parts;
    for (int b = 0; b < buckets.size(); ++b)
        if (buckets.counts[std::size_t(b)] > 0)
            parts << QStringLiteral("%1:%2@%3")
                         .arg(b)
                         .arg(buckets.counts[std::size_t(b)])
                         .arg(buckets.firstRows[std::size_t(b)]);
    return parts.join(' ');
}

QString spoken(QWidget* widget, QAccessible::Text text) {
    return QAccessible::queryAccessibleInterface(widget)->text(text);
}

} // namespace

class FindAndStripTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initializeApplication(); }
    void init() { config.clear(); }

    void findSelectsRowsEitherWay_data();
    void findSelectsRowsEitherWay();
    void foundRowIsShownWhole();
    void findLooksAtTheRowsShown();
    void escapeClosesTheBarAndMarks();
    void stripCountsTheRowsShown_data();
    void stripCountsTheRowsShown();
    void stripDescribesItsBars_data();
    void stripDescribesItsBars();
    void clickOnABarSelectsItsFirstRow();
    void eachPixelIsTheBarDrawnThere_data();
    void eachPixelIsTheBarDrawnThere();
    void dragOffersTheFiltersTimeRange_data();
    void dragOffersTheFiltersTimeRange();
    void hiddenStripIsRemembered();
    void stripMarksTheFirstRulesRows();
    void onlyTheLatestWorkAnswers();
    void findDuringALoadWaitsForIt();

private:
    ConfigFolder config;
};

void FindAndStripTest::findSelectsRowsEitherWay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("selected"); // before the key
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("found"); // selected after it
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("count");

    const QKeyCombination f3(Qt::Key_F3), shiftF3(Qt::ShiftModifier, Qt::Key_F3);
    const QKeyCombination enter(Qt::Key_Return), shiftEnter(Qt::ShiftModifier, Qt::Key_Return);
    const QString two = "2 rows match";
    QTest::newRow("F3: the next row") << "logged in" << false << 0 << f3 << 3 << "" << two;
    QTest::newRow("Enter: the next row") << "logged in" << false << 1 << enter << 3 << "" << two;
    QTest::newRow("Shift+F3: the previous row")
        << "logged in" << false << 3 << shiftF3 << 0 << "" << two;
    QTest::newRow("Shift+Enter: the previous row")
        << "logged in" << false << 2 << shiftEnter << 0 << "" << two;
    QTest::newRow("past the end: from the top, said so")
        << "logged in" << false << 3 << f3 << 0 << FindBar::Wrapped << two;
    QTest::newRow("past the start: from the bottom, said so")
        << "logged in" << false << 0 << shiftF3 << 3 << FindBar::WrappedBack << two;
    QTest::newRow("no match: the selection stays")
        << "logged on" << false << 2 << f3 << 2 << FindBar::NotFound << "No row matches";
    QTest::newRow("match case") << "LOGGED IN" << true << 0 << f3 << 3 << ""
                                << "1 row matches";
    QTest::newRow("match case: the one row again, past the end")
        << "LOGGED IN" << true << 3 << f3 << 3 << FindBar::Wrapped << "1 row matches";
    QTest::newRow("case folded by default")
        << "LOGGED IN" << false << 3 << f3 << 0 << FindBar::Wrapped << two;
    QTest::newRow("Time and Type are in the line")
        << "10:01:00|logout" << false << 5 << f3 << 2 << FindBar::Wrapped << "1 row matches";
}

void FindAndStripTest::findSelectsRowsEitherWay() {
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(int, selected);
    QFETCH(QKeyCombination, key);
    QFETCH(int, found);
    QFETCH(QString, notice);
    QFETCH(QString, count);

    Window w;
    w.showActive();
    w.load(Lines);
    w.typeFind(text, matchCase);
    QCOMPARE(w.bar()->CountLabel->text(), count);
    w.form.EView->selectRow(selected);
    QTest::keyClick(w.bar()->FindEdit, key.key(), key.keyboardModifiers());
    QTRY_COMPARE(w.bar()->NoticeLabel->text(), notice);
    QTRY_COMPARE(w.form.EView->selectedRow(), found);
    QCOMPARE(w.status(1), QStringLiteral("Line:  %1 of 6").arg(found + 1));
}

void FindAndStripTest::foundRowIsShownWhole() {
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("2026-11-03 10:%1:00|Table|hand %2")
                     .arg(i / 10 % 60, 2, 10, QChar('0'))
                     .arg(i == 321 ? "the one" : "another");
    Window w;
    w.showActive();
    w.load(lines);
    w.typeFind("THE ONE");
    for (const bool backwards : {false, true}) {
        w.form.EView->selectRow(0);
        w.form.EView->makeVisible(0);
        QTest::keyClick(w.bar()->FindEdit, Qt::Key_F3,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_COMPARE(w.form.EView->selectedRow(), 321);
        const int top = w.form.EView->topRow();
        QVERIFY(top <= 321 && 321 < top + w.form.EView->pageRowCount());
    }
}

void FindAndStripTest::findLooksAtTheRowsShown() {
    Window w;
    w.showActive();
    w.load(Lines);
    w.typeFind("ann");
    QCOMPARE(w.bar()->CountLabel->text(), "3 rows match");

    // The filter's rebuild counts again over its rows: 1 and 5.
    FilterSettings wins;
    wins.IncludeList = QStringList{"wins"};
    ApplyFilters(w.form.table(), wins);
    QTRY_COMPARE(w.bar()->CountLabel->text(), "1 row matches");
    QTest::keyClick(w.bar()->FindEdit, Qt::Key_F3);
    QTRY_COMPARE(w.bar()->NoticeLabel->text(), FindBar::Wrapped);
    QCOMPARE(w.form.EView->selectedRow(), 0);

    QTest::keyClicks(w.bar()->FindEdit, "x");
    QTRY_COMPARE(w.bar()->CountLabel->text(), "No row matches");
    QCOMPARE(w.bar()->NoticeLabel->text(), ""); // a new text starts afresh
    w.bar()->FindEdit->setText("bob");
    QTRY_COMPARE(w.bar()->CountLabel->text(), "1 row matches");
    QTest::keyClick(w.bar()->FindEdit, Qt::Key_F3);
    QTRY_COMPARE(w.form.EView->selectedRow(), 1);
    QCOMPARE(w.bar()->NoticeLabel->text(), "");
    QCOMPARE(w.status(2), "Filtered");
}

void FindAndStripTest::escapeClosesTheBarAndMarks() {
    Window w;
    w.showActive();
    w.load(Lines);
    w.typeFind("in no row");
    const QImage plain = w.form.EView->viewport()->grab().toImage();
    w.bar()->FindEdit->setText("wins");
    QTRY_COMPARE(w.bar()->CountLabel->text(), "2 rows match");
    const QImage marked = w.form.EView->viewport()->grab().toImage();

    // Only rows 1 and 5 hold "wins", and only their bands change.
    const int height = w.form.EView->rowHeight();
    const auto band = [&](const QImage& image, int row) {
        return image.copy(0, row * height, image.width(), height);
    };
    for (int row = 0; row < 6; ++row)
        QVERIFY2((band(plain, row) != band(marked, row)) == (row == 1 || row == 5),
                 qPrintable(QString::number(row)));

    QTest::keyClick(w.bar()->FindEdit, Qt::Key_Escape);
    QVERIFY(!w.bar()->isVisible());
    QVERIFY(w.form.EView->hasFocus());
    // Row 0, selected, now shows the list's focus.
    const QImage closed = w.form.EView->viewport()->grab().toImage();
    for (int row = 1; row < 6; ++row)
        QVERIFY2(band(closed, row) == band(plain, row), qPrintable(QString::number(row)));

    // F3 opens it again with the text kept, and finds.
    QTest::keyClick(w.form.EView, Qt::Key_F3);
    QVERIFY(w.bar()->isVisible());
    QTRY_COMPARE(w.form.EView->selectedRow(), 1);
}

void FindAndStripTest::stripCountsTheRowsShown_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("include"); // a filter to apply first, if any
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("description");

    QTest::newRow("three hours: a bar per minute")
        << Lines << QStringList() << 1 << "2026-11-03 10:00:00"
        << "0:2@0 1:1@2 2:1@3 179:1@5"
        << "1 without a valid time"
        << "From 2026-11-03 10:00:00 to 12:59:59, 180 bars of 1 minute; the highest holds 2 "
           "events. 1 event without a valid time.";
    QTest::newRow("after a filter: its rows only")
        << Lines << QStringList{"logged"} << 1 << "2026-11-03 10:00:00"
        << "0:1@0 1:1@1 2:1@2"
        << ""
        << "From 2026-11-03 10:00:00 to 10:02:59, 3 bars of 1 minute; the highest holds 1 event.";
    QTest::newRow("two days: a bar per hour") << QStringList{"2026-11-02 23:10:00|Login|a",
                                                             "2026-11-03 00:20:00|Login|b",
                                                             "garbage",
                                                             "2026-11-03 00:40:00|Login|c",
                                                             "2026-11-04 00:00:00|Login|d",
                                                             "2026-11-04 99:00:00|Login|e"}
                                              << QStringList() << 60 << "2026-11-02 23:00:00"
                                              << "0:1@0 1:2@1 25:1@4"
                                              << "2 without a valid time"
                                              << "From 2026-11-02 23:00:00 to 2026-11-04 "
                                                 "00:59:59, 26 bars of 1 hour; the highest holds "
                                                 "2 events. 2 events without a valid time.";
}

void FindAndStripTest::stripCountsTheRowsShown() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, include);
    QFETCH(int, minutes);
    QFETCH(QString, first);
    QFETCH(QString, filled);
    QFETCH(QString, note);
    QFETCH(QString, description);

    Window w;
    w.showActive();
    w.load(lines);
    if (!include.isEmpty()) {
        w.waitForStrip();
        FilterSettings settings;
        settings.IncludeList = include;
        ApplyFilters(w.form.table(), settings);
        QVERIFY(!w.strip()->hasBuckets()); // the old counts are gone at once
    }
    w.waitForStrip();
    const TimeBuckets& buckets = w.strip()->buckets();
    QCOMPARE(buckets.minutes, minutes);
    QCOMPARE(buckets.startText(0), first);
    QCOMPARE(::filled(buckets), filled);
    QCOMPARE(spoken(w.strip(), QAccessible::Description), description);

    // Hovering a bar tells its span and count; the note tells the rest.
    const QPoint bar = w.strip()->barColumns(0).center();
    QHelpEvent help(QEvent::ToolTip, bar, w.strip()->mapToGlobal(bar));
    QApplication::sendEvent(w.strip(), &help);
    QTRY_COMPARE(QToolTip::text(), w.strip()->describe(0));
    QVERIFY(QToolTip::text().endsWith(QStringLiteral("\n%1 event%2")
                                          .arg(buckets.counts[0])
                                          .arg(buckets.counts[0] == 1 ? "" : "s")));
    QToolTip::hideText();
    const QImage image = w.strip()->grab().toImage();
    const QRect right(w.strip()->barColumns(buckets.size() - 1).right() + 2, 0,
                      image.width() - w.strip()->barColumns(buckets.size() - 1).right() - 2,
                      image.height());
    // Where the note stands something is drawn, and only with a note.
    const QImage noteArea = image.copy(right);
    bool drawn = false;
    for (int y = 0; y < noteArea.height() && !drawn; ++y)
        for (int x = 0; x < noteArea.width() && !drawn; ++x)
            drawn = noteArea.pixel(x, y) != noteArea.pixel(0, 0);
    QCOMPARE(drawn, !note.isEmpty());
}

void FindAndStripTest::stripDescribesItsBars_data() {
    QTest::addColumn<QString>("first"); // the start of bucket 0
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("untimed");
    QTest::addColumn<QString>("description");

    QTest::newRow("a bar of a day") << "2026-01-01 00:00:00" << 24 * 60 << QList<int>{7} << 0
                                    << "From 2026-01-01 00:00:00 to 23:59:59, 1 bar of 1 day; "
                                       "the highest holds 7 events.";
    QTest::newRow("bars of ten minutes")
        << "2026-11-03 10:00:00" << 10 << QList<int>{1, 0, 1} << 0
        << "From 2026-11-03 10:00:00 to 10:29:59, 3 bars of 10 minutes; the highest holds 1 "
           "event.";
    QTest::newRow("no valid time at all") << "2026-11-03 10:00:00" << 1 << QList<int>() << 4
                                          << "No bars. 4 events without a valid time.";
}

void FindAndStripTest::stripDescribesItsBars() {
    QFETCH(QString, first);
    QFETCH(int, minutes);
    QFETCH(QList<int>, counts);
    QFETCH(int, untimed);
    QFETCH(QString, description);

    TimeStrip strip;
    QCOMPARE(spoken(&strip, QAccessible::Name), "Events over time");
    QCOMPARE(spoken(&strip, QAccessible::Description), "");
    TimeBuckets buckets;
    buckets.firstMinute = *eventMinute(first);
    buckets.minutes = minutes;
    buckets.counts.assign(counts.begin(), counts.end());
    buckets.firstRows.assign(counts.size(), -1);
    buckets.untimed = untimed;
    strip.setBuckets(buckets);
    QCOMPARE(spoken(&strip, QAccessible::Description), description);
    // Counting anew: nothing shown, nothing said.
    strip.clear();
    QCOMPARE(spoken(&strip, QAccessible::Description), "");
}

void FindAndStripTest::clickOnABarSelectsItsFirstRow() {
    // Three hours, a line every 20 seconds, some without a time.
    QStringList lines;
    for (int i = 0; i < 540; ++i)
        lines << (i % 50 == 7 ? QStringLiteral("no time")
                              : QStringLiteral("2026-11-03 %1:%2:%3|Table|hand")
                                    .arg(10 + i / 180, 2, 10, QChar('0'))
                                    .arg(i / 3 % 60, 2, 10, QChar('0'))
                                    .arg(i % 3 * 20, 2, 10, QChar('0')));
    Window w;
    w.showActive();
    w.load(lines);
    w.waitForStrip();
    const TimeBuckets& buckets = w.strip()->buckets();
    QCOMPARE(buckets.minutes, 1);
    QCOMPARE(buckets.size(), 180);

    for (const int bucket : {150, 2, 179}) {
        const int row = buckets.firstRows[std::size_t(bucket)];
        QCOMPARE(w.form.table().row(row).Time.left(16), minuteText(buckets.startMinute(bucket)));
        QTest::mouseClick(w.strip(), Qt::LeftButton, {}, w.strip()->barColumns(bucket).center());
        QCOMPARE(w.form.EView->selectedRow(), row);
        const int top = w.form.EView->topRow();
        QVERIFY(top <= row && row < top + w.form.EView->pageRowCount());
    }
}

void FindAndStripTest::eachPixelIsTheBarDrawnThere_data() {
    QTest::addColumn<int>("buckets");
    QTest::newRow("fewer buckets than pixels") << 7;
    QTest::newRow("about two pixels a bucket") << 180;
    QTest::newRow("more buckets than pixels") << 1000;
}

// Whatever the width, the bucket a pixel answers for is one drawn in it, and
// the middle of a bar with a column of its own answers for that bar.
void FindAndStripTest::eachPixelIsTheBarDrawnThere() {
    QFETCH(int, buckets);
    TimeBuckets counts;
    counts.counts.assign(std::size_t(buckets), 1);
    counts.firstRows.assign(std::size_t(buckets), 0);
    TimeStrip strip;
    strip.setBuckets(counts);
    for (int width = 200; width <= 700; width += 37) {
        strip.resize(width, strip.sizeHint().height());
        const QRect first = strip.barColumns(0);
        const QRect last = strip.barColumns(buckets - 1);
        for (int x = first.left(); x <= last.right(); ++x) {
            const int bucket = strip.bucketAt(x);
            // Its column, or the gap after it, up to where the next one starts.
            QVERIFY2(bucket >= 0 && strip.barColumns(bucket).left() <= x &&
                         (bucket + 1 == buckets || x < strip.barColumns(bucket + 1).left()),
                     qPrintable(QStringLiteral("width %1, x %2").arg(width).arg(x)));
        }
        for (int bucket = 0; bucket < buckets; ++bucket) {
            const QRect column = strip.barColumns(bucket);
            const bool ownColumn =
                (bucket == 0 || strip.barColumns(bucket - 1).right() < column.left()) &&
                (bucket + 1 == buckets || strip.barColumns(bucket + 1).left() > column.right());
            if (ownColumn)
                QCOMPARE(strip.bucketAt(column.center().x()), bucket);
        }
    }
}

void FindAndStripTest::dragOffersTheFiltersTimeRange_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted: filtered to the span") << true;
    QTest::newRow("dismissed: nothing changes") << false;
}

void FindAndStripTest::dragOffersTheFiltersTimeRange() {
    QFETCH(bool, accept);
    Window w;
    w.showActive();
    w.load(Lines);
    w.waitForStrip();
    // A setting of the dialog's own, which the range must leave as it is,
    // and a change a cancelled show left in the controls, which must not count.
    w.filters.ExcludeStrings->setPlainText("Rome");
    w.filters.OkBtnClick();
    w.filters.IncludeStrings->setPlainText("Oslo");

    QString offer;
    whenOffered(accept, &offer);
    TimeStrip* strip = w.strip();
    QTest::mousePress(strip, Qt::LeftButton, {}, strip->barColumns(1).center());
    QTest::mouseMove(strip, strip->barColumns(5).center());
    QTest::mouseMove(strip, strip->barColumns(10).center());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->barColumns(10).center());
    QCOMPARE(offer,
             "Set the filter's time range to 2026-11-03 10:01:00 \u2013 2026-11-03 10:10:59");
    waitForWork(w.form);

    const FilterSettings& settings = w.filters.settings();
    QCOMPARE(settings.ExcludeList, QStringList{"Rome"});
    QCOMPARE(settings.IncludeList, QStringList());
    if (!accept) {
        QCOMPARE(settings.StartTime, "0000-00-00 00:00:00");
        QCOMPARE(w.status(2), "Unfiltered");
        QCOMPARE(w.form.EView->rowCount(), 6);
        return;
    }
    QCOMPARE(settings.StartTime, "2026-11-03 10:01:00");
    QCOMPARE(settings.EndTime, "2026-11-03 10:10:59");
    QCOMPARE(w.status(2), "Filtered");
    QCOMPARE(w.form.EView->rowCount(), 2); // rows 2 and 3
    QCOMPARE(w.form.table().row(1).Time, "2026-11-03 10:02:30");
    // The dialog shows the range, as it would after its own "Ok".
    whenModal<TFilterForm>([&](TFilterForm* dialog) {
        QCOMPARE(dialog->StartTimeEdit->text(), "2026-11-03 10:01:00");
        QCOMPARE(dialog->EndTimeEdit->text(), "2026-11-03 10:10:59");
        dialog->reject();
    });
    w.form.SetFiltersBtn->click();
    // And the strip follows the new rows.
    w.waitForStrip();
    QCOMPARE(filled(strip->buckets()), "0:1@0 1:1@1");
}

void FindAndStripTest::hiddenStripIsRemembered() {
    {
        Window w;
        w.showActive();
        w.load(Lines);
        QVERIFY(w.strip()->isVisible());
        QVERIFY(w.stripAction()->isChecked());
        w.stripAction()->trigger();
        QVERIFY(!w.strip()->isVisible());
        w.form.close();
        QCOMPARE(config.values()["MainTimeStrip"].toString(), "0");
    }
    {
        Window w;
        w.showActive();
        QVERIFY(!w.strip()->isVisible());
        QVERIFY(!w.stripAction()->isChecked());
        w.load(Lines);
        QVERIFY(!w.strip()->hasBuckets()); // nothing counted for a hidden strip
        w.stripAction()->trigger();
        QVERIFY(w.strip()->isVisible());
        w.waitForStrip();
        QCOMPARE(w.strip()->buckets().size(), 180);
        w.form.close();
        QCOMPARE(config.values()["MainTimeStrip"].toString(), "1");
    }
}

// Work that blocks until released, telling whether it saw its cancel.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> sawCancel{false};
    std::function<QString(LoadReport&)> work(QString answer) {
        return [this, answer](LoadReport& report) {
            while (!open)
                QThread::msleep(1);
            sawCancel = report.cancelled();
            return answer;
        };
    }
};

// The bars' feet show how many of their rows the first rule marks,
// their tooltips and the description say how many; new rules count anew.
void FindAndStripTest::stripMarksTheFirstRulesRows() {
    Window w;
    w.showActive();
    w.load({
        "2026-11-03 10:00:05|Error|Disk full",                   // bar 0
        "2026-11-03 10:00:09|Table|Table 'Oslo': Ann wins 4.00", // bar 0
        "2026-11-03 10:01:00|Table|Table 'Rome': Bob wins 2.00", // bar 1
        "2026-11-03 10:01:30|Login|Login failed for \"Bob\"",    // bar 1
        "2026-11-03 10:02:00|Error|Disk full",                   // bar 2
        "2026-11-03 10:02:10|Error|Disk still full",             // bar 2
    });
    w.waitForStrip();
    // The defaults, whose first rule marks the Type "Error".
    QCOMPARE(w.strip()->buckets().markedBy, HighlightRules::defaults().rules().first());
    QCOMPARE(w.strip()->buckets().marked, (std::vector<int>{1, 0, 2}));
    QVERIFY(w.strip()->describe(0).endsWith("\n2 events\n1 matches \"Error\""));
    QVERIFY(w.strip()->describe(1).endsWith("\n2 events"));
    QVERIFY(spoken(w.strip(), QAccessible::Description)
                .endsWith(" 3 events match \"Error\", at most 2 in one bar."));

    // Every bar is as high as the highest. The marks are scaled to the bar
    // with the most, in a third of the height: a pixel at each bar's foot, a
    // quarter of the way up and a quarter of the way down, in its middle.
    struct Pixels {
        QRgb foot, low, high;
    };
    const auto colours = [&] {
        const QImage image = w.strip()->grab().toImage();
        QList<Pixels> bars;
        for (int b = 0; b < 3; ++b) {
            const QRect column = w.strip()->barColumns(b);
            const int x = column.center().x();
            bars.append({image.pixel(x, column.bottom() - 1),
                         image.pixel(x, column.bottom() - column.height() / 4),
                         image.pixel(x, column.top() + column.height() / 4)});
        }
        return bars;
    };
    QList<Pixels> bars = colours();
    const QRgb bar = bars[1].high;
    QVERIFY(bars[0].foot != bar); // bar 0 holds one "Error", bar 2 the most
    QCOMPARE(bars[0].low, bar);
    QCOMPARE(bars[1].foot, bar); // bar 1 holds none
    QCOMPARE(bars[2].foot, bars[0].foot);
    QCOMPARE(bars[2].low, bars[0].foot);
    for (const Pixels& pixels : bars)
        QCOMPARE(pixels.high, bar);

    // The first rule gone, the next one ("failed", anywhere in the line) marks.
    whenModal<HighlightRulesDialog>([](HighlightRulesDialog* dialog) {
        dialog->RuleList->setCurrentRow(0);
        dialog->RemoveBtn->click();
        dialog->accept();
    });
    w.form.HighlightRulesBtn->click();
    w.waitForStrip();
    QCOMPARE(w.strip()->buckets().markedBy->text, "failed");
    QCOMPARE(w.strip()->buckets().marked, (std::vector<int>{0, 1, 0}));

    // No rules, no marks.
    whenModal<HighlightRulesDialog>([](HighlightRulesDialog* dialog) {
        while (dialog->RemoveBtn->isEnabled())
            dialog->RemoveBtn->click();
        dialog->accept();
    });
    w.form.HighlightRulesBtn->click();
    w.waitForStrip();
    QVERIFY(!w.strip()->buckets().markedBy);
    QVERIFY(w.strip()->buckets().marked.empty());
    bars = colours();
    for (const Pixels& pixels : bars)
        QCOMPARE(pixels.foot, pixels.high);
    QVERIFY(!spoken(w.strip(), QAccessible::Description).contains("match"));
}

void FindAndStripTest::onlyTheLatestWorkAnswers() {
    QWidget window;
    BackgroundWork work(&window, BackgroundWork::Shows::Nothing);
    Gate gate;
    QStringList answers;
    const auto answer = [&](QString text) { answers << text; };

    work.start<QString>(gate.work("first"), answer); // too late: dropped
    work.start<QString>([](LoadReport&) { return QStringLiteral("second"); }, answer);
    QTRY_COMPARE(answers, QStringList{"second"});
    QVERIFY(!work.isBusy());
    gate.open = true;
    QTRY_VERIFY(gate.sawCancel);

    // Cancelled before it answers: no answer at all, and nothing waited for.
    Gate stuck;
    work.start<QString>(stuck.work("third"), answer);
    QVERIFY(work.isBusy());
    bool stopped = false;
    work.onStopped = [&] { stopped = true; };
    work.cancelByUser();
    QVERIFY(!work.isBusy());
    QVERIFY(stopped);
    stuck.open = true;
    QTRY_VERIFY(stuck.sawCancel);
    QTest::qWait(50);
    QCOMPARE(answers, QStringList{"second"});
}

void FindAndStripTest::findDuringALoadWaitsForIt() {
    Window w;
    w.showActive();
    w.load(Lines);
    QTest::keyClick(w.form.EView, Qt::Key_End);
    const int selected = w.form.EView->selectedRow();

    w.typeFind("Login");
    QTRY_COMPARE(w.bar()->CountLabel->text(), "2 rows match");

    // A load that holds the window, still reading.
    BackgroundWork load(&w.form, BackgroundWork::Shows::Progress);
    Gate reading;
    load.start<QString>(reading.work("loaded"), [](QString) {});
    w.form.findNext(false);
    // The find is done, but its row is not selected under the load.
    QTest::qWait(200);
    QCOMPARE(w.form.EView->selectedRow(), selected);
    reading.open = true;
    QTRY_VERIFY(!load.isBusy());
    QTRY_VERIFY(w.form.EView->selectedRow() != selected);
}

QTEST_MAIN(FindAndStripTest)
#include "FindAndStripTest.moc"
