/*
 * Runs countByTime in the background on the rows the table shows and hands the result to the
 * strip. Bars come first; if they lack the wanted rule's marks, a second count with the rule
 * follows and replaces them. The strip's clicks and drags go back out as a row or a pair of time
 * texts.
 */
#include "ui/TimeStripCounts.h"

#include "events/TimeBuckets.h"
#include "ui/TimeStrip.h"

TimeStripCounts::TimeStripCounts(QWidget* window, const EventTable& table, TimeStrip* strip)
    : table_(table)
    , strip_(strip)
    , work_(window, BackgroundWork::Shows::Nothing) {
    work_.onStopped = [this] { emit stopped(); };
    connect(strip_, &TimeStrip::bucketClicked, this, [this](int bucket) {
        const int row = strip_->buckets().firstRows[std::size_t(bucket)];
        // An empty bar can be clicked too; a negative row means there is none to go to.
        if (row >= 0)
            emit rowChosen(row);
    });
    connect(strip_, &TimeStrip::spanDragged, this, [this](int first, int last) {
        emit timeRangeChosen(strip_->buckets().startText(first), strip_->buckets().endText(last));
    });
}

void TimeStripCounts::count(RowsChange change, const std::optional<HighlightRule>& marking) {
    std::optional<TimeBuckets> before;
    if (change == RowsChange::Grew)
        before = strip_->buckets();
    else
        strip_->clear();
    if (strip_->isHidden()) {
        work_.cancel();
        return;
    }
    // Marks already shown for this rule are counted on in the same pass. This is read before the
    // lambda below moves before away.
    const bool marksShown = before && before->markedBy == marking;
    // The work keeps the lines and rows of this change, whatever comes next.
    work_.start<std::optional<TimeBuckets>>(
        [shown = table_.shown(), marking = marksShown ? marking : std::nullopt,
         before = std::move(before)](LoadReport& report) {
            return countByTime(shown.lines, shown.rows, report, {}, marking,
                               before ? &*before : nullptr);
        },
        [this, marking](std::optional<TimeBuckets> buckets) {
            if (!buckets)
                return;
            const bool marked = buckets->markedBy == marking;
            strip_->setBuckets(std::move(*buckets));
            if (!marked)
                mark(*marking);
        });
}

void TimeStripCounts::mark(const HighlightRule& rule) {
    work_.start<std::optional<TimeBuckets>>(
        [shown = table_.shown(), rule](LoadReport& report) {
            // Counts from the start, without earlier bars. If the bars come out the same,
            // setBuckets keeps a hover or drag.
            return countByTime(shown.lines, shown.rows, report, {}, rule);
        },
        [this](std::optional<TimeBuckets> buckets) {
            if (buckets)
                strip_->setBuckets(std::move(*buckets));
        });
}
