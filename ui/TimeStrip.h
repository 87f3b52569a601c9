#pragma once

#include "events/TimeBuckets.h"

#include <QWidget>

// A slim strip of bars, one per span of time, as high as the rows shown in
// that span, over an axis of times; the rows without a valid time are told
// apart at its right end. The foot of a bar shows, in the rule's colour, the
// share of its rows that the buckets' rule marks. Hovering a bar shows its
// span and counts, clicking one asks for its first row, dragging over several
// offers their span. Bars, axis and text take their colours from the
// palette. Its accessible description says in words what the bars show.
class TimeStrip : public QWidget {
    Q_OBJECT
public:
    explicit TimeStrip(QWidget* parent = nullptr);

    // Nothing to show until the counts of the rows come.
    void clear();
    void setBuckets(TimeBuckets buckets);
    const TimeBuckets& buckets() const { return buckets_; }
    bool hasBuckets() const { return shown_; }

    // The columns of pixels bucket is drawn in; where buckets outnumber the
    // pixels, neighbours share a column.
    QRect barColumns(int bucket) const;
    // The bucket drawn at x, -1 where none is.
    int bucketAt(int x) const;
    // "2026-11-03 14:00:00 – 14:59:59", the count of bucket and how many of
    // its rows the rule marks, where any do.
    QString describe(int bucket) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void bucketClicked(int bucket);
    // Buckets first to last, both included, were dragged over.
    void spanDragged(int first, int last);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reset();
    // The span, the bars, the highest and the rows without a time, said once
    // per set of counts.
    QString summary() const;
    // Where the bars stand, and the note of rows without a time.
    QRect barArea() const;
    QString untimedNote() const;
    int noteWidth() const;
    void drawAxis(QPainter& painter, const QRect& area) const;
    int markedIn(int bucket) const;
    QString markedText(int count) const;

    TimeBuckets buckets_;
    bool shown_ = false;
    int highest_ = 0;
    int mostMarked_ = 0; // of one bar
    int hovered_ = -1;
    int pressedAt_ = -1; // x of the press; -1 with no button down
    int dragFrom_ = -1;
    int dragTo_ = -1;
};
