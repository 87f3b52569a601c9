/*
 * Looks once more at what a load read and turns the lines found into rows to show. Each look works
 * on a copy of the followed state, gets a step from the local files or from the server's day, and
 * grows the rows from that step. The copy travels back with the lines, so the caller can adopt
 * both together.
 */
#include "sources/Following.h"

#include "platform/PlatformError.h"
#include "sources/RemoteEventFiles.h"

#include <new>

FollowedLogs::FollowedLogs(const LoadedEvents& events, QDate today)
    : remote_(events.remote)
    , files_(events.remote ? FollowedFiles() : FollowedFiles(events.parts))
    , day_(todaysDay(events, today))
    , source_(events.source) {}

FollowUpdate FollowedLogs::lookAgain(const ShownRows& shown, LoadReport& report) const {
    FollowUpdate update;
    try {
        // The looks below move the read positions and line counts they keep; in a copy, a throw
        // half-way leaves this object's own untouched.
        FollowedLogs next = *this;
        if (remote_) {
            const LoadResult fetched = fetchDays(source_, {day_.entry()}, report);
            if (fetched.failed())
                update.step.error = fetched.error;
            else
                update.step = next.day_.take(shown.lines, fetched.events.LoadedLines);
        } else {
            update.step = next.files_.lookAgain(shown.lines);
        }
        const FollowStep& step = update.step;
        const FilterSettings* filter = shown.filter ? &*shown.filter : nullptr;
        // The old lines of a log read again whole may be gone from its file,
        // so every line is judged anew rather than only those added.
        if (step.changed && !step.reread.isEmpty())
            update.rows = growRows({}, 0, {}, step.lines, 0, filter);
        else if (step.changed)
            update.rows = growRows(shown.rows, shown.otherTypesHidden, shown.lines, step.lines,
                                   step.keptLines, filter);
        update.followed = std::move(next);
    } catch (const std::bad_alloc&) {
        // Growing the rows can throw after the step is filled in. Without this reset, a step
        // marked changed would come back with no rows for its lines.
        update = {};
        update.step.error = QStringLiteral("Not enough memory for the lines added");
    } catch (const PlatformError& e) {
        update = {};
        update.step.error = e.text();
    }
    return update;
}
