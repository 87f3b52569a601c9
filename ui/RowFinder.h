#pragma once

#include "events/EventTable.h"
#include "ui/BackgroundWork.h"

#include <QObject>

struct FindHit;
class FindBar;

// Finds rows of the table by the find bar's text, off the UI thread: counts
// the rows that hold it while the bar shows, and finds the next or the
// previous one. It tells the bar what it met and says which row to go to.
class RowFinder : public QObject {
    Q_OBJECT
public:
    RowFinder(QWidget* window, const EventTable& table, FindBar* bar);

    // The rows or the text changed: a find under way is dropped and the
    // count starts anew.
    void restart();
    // Drops the find and the count under way.
    void stop();
    // Finds the next (or previous) row after from that holds the bar's text.
    void findNext(int from, bool backwards);

signals:
    void goToRow(int row);
    // A find or a count ended without a result.
    void stopped();

private:
    void countMatches();
    void showFound(const FindHit& hit, bool backwards);

    const EventTable& table_;
    FindBar* bar_;
    BackgroundWork findWork_;
    BackgroundWork countWork_;
};
