#pragma once

#include "events/EventTable.h"
#include "events/HighlightRules.h"
#include "ui/BackgroundWork.h"

#include <QObject>
#include <optional>

class TimeStrip;

// Counts the rows shown by time for the strip, off the UI thread: the bars
// first, then the rows the first rule marks, which take a pass over the
// text. It turns a click on the strip into a row and a drag into a time
// range.
class TimeStripCounts : public QObject {
    Q_OBJECT
public:
    TimeStripCounts(QWidget* window, const EventTable& table, TimeStrip* strip);

    // Counts the rows anew, or on from the bars shown when they only grew;
    // marking is the rule whose rows the strip marks.
    void count(RowsChange change, const std::optional<HighlightRule>& marking);
    void cancel() { work_.cancel(); }
    bool isBusy() const { return work_.isBusy(); }

signals:
    // The first row of the bucket clicked.
    void rowChosen(int row);
    // The span of buckets dragged over, as the filter's time texts.
    void timeRangeChosen(const QString& start, const QString& end);
    // A count ended without a result.
    void stopped();

private:
    void mark(const HighlightRule& rule);

    const EventTable& table_;
    TimeStrip* strip_;
    BackgroundWork work_;
};
