/*
 * Draws counts per span of time as bars over an axis and turns the mouse's x into bucket indices.
 * setBuckets takes the counts, works out the two maxima that paintEvent scales bars and marks by,
 * and renews the accessible text. barArea, barColumns and bucketAt share one geometry, so
 * painting, hovering, clicking and dragging agree on where a bar is. The note of events without a
 * time takes its width from the bars. A press, its moves and the release hand a drag along in
 * pressedAt_, dragFrom_ and dragTo_, and the release emits bucketClicked or spanDragged.
 */
#include "ui/TimeStrip.h"

#include "ui/RuleColours.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 6;
constexpr int BarsTop = 4;
constexpr int BarsHeight = 24;
constexpr int TickLength = 3;
constexpr int MinutesPerDay = 24 * 60;

// Steps between the axis's labels, in minutes; the first that leaves room
// for a label is taken.
constexpr int LabelSteps[] = {1,   2,   5,   10,   15,   30,    60,    120,
                              180, 360, 720, 1440, 2880, 10080, 20160, 43200};

QString counted(int count, const QString& one, const QString& many) {
    return QStringLiteral("%1 ").arg(count) + (count == 1 ? one : many);
}

QString eventsText(int count) {
    return counted(count, QStringLiteral("event"), QStringLiteral("events"));
}

// A bucket's length in the largest unit that divides it.
QString lengthText(int minutes) {
    // Days are tried before hours, since whole days divide by 60 too: 2880 gives "2 days", 120 "2
    // hours" and 90 "90 minutes".
    if (minutes % MinutesPerDay == 0)
        return counted(minutes / MinutesPerDay, QStringLiteral("day"), QStringLiteral("days"));
    if (minutes % 60 == 0)
        return counted(minutes / 60, QStringLiteral("hour"), QStringLiteral("hours"));
    return counted(minutes, QStringLiteral("minute"), QStringLiteral("minutes"));
}

// The end of a span without its date where the start has the same one.
QString endAfter(const QString& start, const QString& end) {
    // The first 10 characters are the date and the 11th is the space after it. An end on another
    // day keeps its date.
    return end.left(10) == start.left(10) ? end.mid(11) : end;
}

} // namespace

TimeStrip::TimeStrip(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TimeStrip"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Without tracking, moves come only while a button is down, and no bar would light up under
    // the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Events over time"));
}

// -1 stands for no bar and no press. With pressedAt_ cleared, the release of a drag begun on the
// old bars does nothing.
void TimeStrip::reset() {
    buckets_ = {};
    shown_ = false;
    highest_ = mostMarked_ = 0;
    hovered_ = dragFrom_ = dragTo_ = pressedAt_ = -1;
}

void TimeStrip::clear() {
    reset();
    setAccessibleDescription({});
    update();
}

void TimeStrip::setBuckets(TimeBuckets buckets) {
    // Counts that grew under the same bars leave a hover or a drag be.
    const bool sameBars = shown_ && buckets.firstMinute == buckets_.firstMinute &&
                          buckets.minutes == buckets_.minutes && buckets.size() >= buckets_.size();
    // Hover and drag are kept as bucket indices, which mean the same spans only while the first
    // minute and the length stay and no bar falls away. The reset has to come before the
    // assignment, as it empties buckets_.
    if (!sameBars)
        reset();
    buckets_ = std::move(buckets);
    shown_ = true;
    highest_ = mostMarked_ = 0;
    for (int count : buckets_.counts)
        highest_ = std::max(highest_, count);
    for (int count : buckets_.marked)
        mostMarked_ = std::max(mostMarked_, count);
    setAccessibleDescription(summary());
    update();
}

QString TimeStrip::summary() const {
    QString text = QStringLiteral("No bars.");
    if (buckets_.size() > 0) {
        const QString start = buckets_.startText(0);
        text = QStringLiteral("From %1 to %2, %3 of %4; the highest holds %5.")
                   .arg(start, endAfter(start, buckets_.endText(buckets_.size() - 1)),
                        counted(buckets_.size(), QStringLiteral("bar"), QStringLiteral("bars")),
                        lengthText(buckets_.minutes), eventsText(highest_));
    }
    int marked = 0;
    for (int b = 0; b < buckets_.size(); ++b)
        marked += markedIn(b);
    if (marked > 0)
        text += QStringLiteral(" %1 %2, at most %3 in one bar.")
                    .arg(counted(marked, QStringLiteral("event"), QStringLiteral("events")),
                         markedText(marked), QString::number(mostMarked_));
    if (buckets_.untimed > 0)
        text += QStringLiteral(" %1 without a valid time.").arg(eventsText(buckets_.untimed));
    return text;
}

QSize TimeStrip::sizeHint() const {
    // The height is 33 pixels plus the font's, and the fixed vertical policy holds the strip to
    // it.
    return {400, BarsTop + BarsHeight + 1 + TickLength + fontMetrics().height() + 1};
}

QSize TimeStrip::minimumSizeHint() const {
    return {100, sizeHint().height()};
}

QString TimeStrip::untimedNote() const {
    if (!shown_ || buckets_.untimed == 0)
        return {};
    return QStringLiteral("%1 without a valid time").arg(buckets_.untimed);
}

int TimeStrip::noteWidth() const {
    const QString note = untimedNote();
    // The margin is the gap between the bars and the note; without a note the bars get the whole
    // width.
    return note.isEmpty() ? 0 : fontMetrics().horizontalAdvance(note) + Margin;
}

QRect TimeStrip::barArea() const {
    // At least one pixel wide however narrow the widget, because bucketAt divides by this width.
    return QRect(Margin, BarsTop, std::max(1, width() - 2 * Margin - noteWidth()), BarsHeight);
}

QRect TimeStrip::barColumns(int bucket) const {
    const QRect area = barArea();
    // The products are taken in 64 bits, as many buckets times a wide strip could overflow an int.
    // With 3 buckets on 100 pixels the left edges lie at 0, 33 and 66, and bucket 1 is 32 pixels
    // wide after its gap.
    const qint64 n = std::max(1, buckets_.size());
    int left = area.left() + int(bucket * qint64(area.width()) / n);
    int right = area.left() + int((bucket + 1) * qint64(area.width()) / n);
    // With more buckets than pixels both edges can round to the same column; the bar still gets
    // one pixel.
    if (right <= left)
        right = left + 1;
    else if (right - left >= 4)
        --right; // a gap between bars that are wide enough for one
    return QRect(left, area.top(), right - left, area.height());
}

int TimeStrip::bucketAt(int x) const {
    const QRect area = barArea();
    if (!shown_ || buckets_.size() == 0 || x < area.left() || x > area.right())
        return -1;
    // The last bucket whose column starts at or before x, as barColumns lays
    // them: left(b) = b * width / n rounded down.
    const qint64 n = buckets_.size();
    const qint64 w = area.width();
    // This is the rounded-up quotient of (offset + 1) * n / w, less one. With 3 buckets on 100
    // pixels, offset 32 gives 198 / 100 - 1 = 0 and offset 33 gives 201 / 100 - 1 = 1. A gap
    // counts to the bar on its left, and of several buckets in one column the last is taken.
    return std::min(int(n) - 1, int(((x - area.left() + 1) * n + w - 1) / w - 1));
}

// bucket must be a valid index, such as bucketAt gives when it is not -1; it is not checked here.
QString TimeStrip::describe(int bucket) const {
    const QString start = buckets_.startText(bucket);
    QString text = start + QStringLiteral(" \u2013 ") + endAfter(start, buckets_.endText(bucket)) +
                   u'\n' + eventsText(buckets_.counts[std::size_t(bucket)]);
    if (const int marked = markedIn(bucket); marked > 0)
        text += QStringLiteral("\n%1 %2").arg(marked).arg(markedText(marked));
    return text;
}

int TimeStrip::markedIn(int bucket) const {
    // marked is empty when no rule was counted, so it can't be indexed without this test.
    return buckets_.marked.empty() ? 0 : buckets_.marked[std::size_t(bucket)];
}

// "match "Error"", after a count of rows.
QString TimeStrip::markedText(int count) const {
    return (count == 1 ? QStringLiteral("matches") : QStringLiteral("match")) +
           QStringLiteral(" \"%1\"").arg(buckets_.markedBy ? buckets_.markedBy->text : QString());
}

// The rule's colour drawn toward the palette's text, as the list draws a
// rule's text colour: it stands out from the base and the bars, light or dark.
bool TimeStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Just x matters, so the tip also comes over the axis and above a low bar. Where there is
        // neither a bar nor the note, a tip left from before is hidden.
        const int bucket = bucketAt(help->pos().x());
        if (bucket >= 0)
            QToolTip::showText(help->globalPos(), describe(bucket), this);
        else if (!untimedNote().isEmpty() && help->pos().x() > barArea().right())
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("%1 in no bar: their lines hold no valid time")
                                   .arg(eventsText(buckets_.untimed)),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TimeStrip::paintEvent(QPaintEvent*) {
    if (!shown_)
        return;
    QPainter painter(this);
    const QRect area = barArea();
    const QPalette& colours = palette();
    const QColor bar = colours.color(QPalette::Highlight);
    const bool dark = colours.color(QPalette::Base).lightness() < 128;
    // Hover moves away from the base colour: lighter on a dark base, darker on a light one.
    const QColor hover = dark ? bar.lighter(150) : bar.darker(150);
    const QColor faint = colours.color(QPalette::PlaceholderText);
    const QColor mark = buckets_.markedBy ? markColourOf(*buckets_.markedBy, colours) : QColor();

    // dragTo_ is set once the pointer has moved far enough, so a plain press paints no span. It is
    // filled before the bars, which stay on top, and a drag to the left is put in order first.
    if (dragTo_ >= 0) {
        const QRect from = barColumns(std::min(dragFrom_, dragTo_));
        const QRect to = barColumns(std::max(dragFrom_, dragTo_));
        QColor span = bar;
        span.setAlpha(60);
        painter.fillRect(QRect(QPoint(from.left(), area.top()), QPoint(to.right(), area.bottom())),
                         span);
    }
    for (int b = 0; b < buckets_.size(); ++b) {
        const int count = buckets_.counts[std::size_t(b)];
        if (count == 0)
            continue;
        // A count of 5 under a highest of 40 gives 5 * 24 / 40 = 3 pixels. One event among
        // thousands would round to 0, so a bar that holds any gets at least one.
        const int height =
            std::max(1, int(std::lround(double(count) * area.height() / std::max(1, highest_))));
        QRect column = barColumns(b);
        // bottom() is the last row inside the rectangle, hence the + 1: a height of 3 fills rows
        // 25 to 27.
        column.setTop(area.bottom() - height + 1);
        painter.fillRect(column, b == hovered_ ? hover : bar);
        if (const int marked = markedIn(b); marked > 0) {
            // The marked rows at the bar's foot, scaled to the bar with the
            // most of them in a third of the height, so that bursts stand
            // out; two pixels at least, so a single row shows.
            const int share =
                int(std::lround(double(marked) * area.height() / (3.0 * mostMarked_)));
            // The bar with the most marked rows gets 24 / 3 = 8 pixels. The mark never rises above
            // its own bar, so a bar one pixel high is covered whole.
            column.setTop(area.bottom() - std::min(height, std::max(2, share)) + 1);
            painter.fillRect(column, mark);
        }
    }
    // drawAxis divides by the span of all buckets, which is 0 without any.
    if (buckets_.size() > 0)
        drawAxis(painter, area);

    const QString note = untimedNote();
    if (!note.isEmpty()) {
        painter.setPen(faint);
        painter.drawText(QRect(area.right() + Margin, area.top(), noteWidth(), area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, note);
    }
}

// A base line under the bars and a label at every step of whole times that
// leaves room for one: the hour and minute, or the day where a day begins.
void TimeStrip::drawAxis(QPainter& painter, const QRect& area) const {
    const QColor faint = palette().color(QPalette::PlaceholderText);
    painter.setPen(faint);
    const int baseline = area.bottom() + 1;
    painter.drawLine(area.left(), baseline, area.right(), baseline);

    const qint64 spanMinutes = qint64(buckets_.size()) * buckets_.minutes;
    const bool years = spanMinutes > 366LL * MinutesPerDay;
    const QFontMetrics metrics = fontMetrics();
    const int labelWidth =
        metrics.horizontalAdvance(years ? QStringLiteral("0000-00-00") : QStringLiteral("00-00"));
    const double perMinute = double(area.width()) / double(spanMinutes);
    // Labels are never closer than the bars are long. A day on 388 pixels has about 0.27 pixels a
    // minute, so a label 30 wide, needing 42, gets a step of 180 minutes. If no listed step is
    // wide enough, the largest is doubled until it is.
    qint64 step = LabelSteps[std::size(LabelSteps) - 1];
    for (int candidate : LabelSteps)
        if (candidate >= buckets_.minutes && candidate * perMinute >= labelWidth + 12) {
            step = candidate;
            break;
        }
    while (step * perMinute < labelWidth + 12)
        step *= 2;

    const qint64 first = buckets_.firstMinute;
    // The remainder of a negative minute is negative in C++, so step is added to bring it into 0
    // to step - 1. With first -10 and step 60 the offset is 50 and the first label falls on minute
    // 0; with 850 and 180 it is 130, and the labels start at 900.
    const qint64 offset = ((first % step) + step) % step;
    const auto two = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    for (qint64 minute = offset == 0 ? first : first + step - offset; minute < first + spanMinutes;
         minute += step) {
        // Reckoned from the start each time, so rounding errors don't add up along the axis.
        const int x = area.left() + int(std::lround(double(minute - first) * perMinute));
        const CivilMinute c = civilMinute(minute);
        QString label;
        if (years)
            label = QStringLiteral("%1-").arg(c.year, 4, 10, QLatin1Char('0')) + two(c.month) +
                    u'-' + two(c.day);
        else if (step >= MinutesPerDay || (c.hour == 0 && c.minute == 0))
            label = two(c.month) + u'-' + two(c.day);
        else
            label = two(c.hour) + u':' + two(c.minute);
        // A label that would run past the bars, into the note, ends the axis.
        if (x + 2 + metrics.horizontalAdvance(label) > area.right())
            break;
        painter.drawLine(x, baseline, x, baseline + TickLength);
        painter.drawText(QPoint(x + 2, baseline + TickLength + metrics.ascent()), label);
    }
}

void TimeStrip::mousePressEvent(QMouseEvent* event) {
    // A press beside the bars leaves pressedAt_ at -1, so the moves and the release after it start
    // nothing.
    if (event->button() == Qt::LeftButton && bucketAt(event->position().toPoint().x()) >= 0) {
        pressedAt_ = event->position().toPoint().x();
        dragFrom_ = bucketAt(pressedAt_);
        dragTo_ = -1;
    }
    QWidget::mousePressEvent(event);
}

void TimeStrip::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (pressedAt_ >= 0 && std::abs(x - pressedAt_) >= QApplication::startDragDistance()) {
        const QRect area = barArea();
        // A pointer dragged past either end is held to the bars' area and so picks the first or
        // the last bar instead of -1.
        dragTo_ = bucketAt(std::clamp(x, area.left(), area.right()));
        update();
    }
    if (const int bucket = bucketAt(x); bucket != hovered_) {
        hovered_ = bucket;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TimeStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressedAt_ >= 0) {
        // Copies, because a slot may bring new buckets and so reset the members. pressedAt_ is
        // cleared before the signals, so that moves arriving while a slot runs don't stretch the
        // span; dragTo_ is cleared after them.
        const int from = dragFrom_;
        const int to = dragTo_;
        pressedAt_ = -1;
        // The span stays marked while the offer for it is open.
        if (to >= 0 && to != from)
            emit spanDragged(std::min(from, to), std::max(from, to));
        else
            emit bucketClicked(from);
        dragFrom_ = dragTo_ = -1;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void TimeStrip::leaveEvent(QEvent* event) {
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void TimeStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The size hint depends on the font's height, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
