/*
 * Runs two separate background jobs over the rows the table shows: one counts the rows that hold
 * the bar's text, the other looks for the next hit from a given row. Each start captures the shown
 * rows and the text first, so the job itself reads neither the table nor the bar. Results come
 * back as optionals, and an empty one leaves the bar as it is.
 */
#include "ui/RowFinder.h"

#include "events/RowFind.h"
#include "ui/FindBar.h"

#include <QTimer>

namespace {

// A find that takes longer than this says it is searching.
constexpr int SearchingNoticeMs = 200;

} // namespace

RowFinder::RowFinder(QWidget* window, const EventTable& table, FindBar* bar)
    : table_(table)
    , bar_(bar)
    , findWork_(window, BackgroundWork::Shows::Nothing)
    , countWork_(window, BackgroundWork::Shows::Nothing) {
    for (BackgroundWork* work : {&findWork_, &countWork_})
        work->onStopped = [this] { emit stopped(); };
}

void RowFinder::restart() {
    findWork_.cancel();
    bar_->showNotice({});
    countMatches();
}

void RowFinder::stop() {
    findWork_.cancel();
    countWork_.cancel();
    bar_->showNotice({});
}

void RowFinder::countMatches() {
    const FindText what = bar_->findText();
    // A count under way no longer has a place or a text to be shown for, so it is cancelled before
    // the bar's number is cleared.
    if (bar_->isHidden() || what.text.isEmpty()) {
        countWork_.cancel();
        bar_->clearCount();
        return;
    }
    bar_->showCount(std::nullopt);
    countWork_.start<std::optional<int>>(
        [shown = table_.shown(), what](LoadReport& report) {
            return RowFind(shown.lines, shown.rows, what).count(report);
        },
        [this](std::optional<int> rows) {
            if (rows)
                bar_->showCount(*rows);
        });
}

void RowFinder::findNext(int from, bool backwards) {
    const FindText what = bar_->findText();
    if (what.text.isEmpty())
        return;
    findWork_.start<std::optional<FindHit>>(
        [shown = table_.shown(), what, from, backwards](LoadReport& report) {
            return RowFind(shown.lines, shown.rows, what).next(from, backwards, report);
        },
        [this, backwards](std::optional<FindHit> hit) {
            if (hit)
                showFound(*hit, backwards);
        });
    QTimer::singleShot(SearchingNoticeMs, bar_, [this] {
        if (findWork_.isBusy())
            bar_->showNotice(FindBar::Searching);
    });
}

void RowFinder::showFound(const FindHit& hit, bool backwards) {
    // A negative row is a finished search without a hit, unlike the empty optional, which never
    // gets here. No row is announced for it.
    if (hit.row < 0) {
        bar_->showNotice(FindBar::NotFound);
        return;
    }
    bar_->showNotice(!hit.wrapped ? QString()
                     : backwards  ? FindBar::WrappedBack
                                  : FindBar::Wrapped);
    emit goToRow(hit.row);
}
