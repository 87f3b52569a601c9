/*
 * Runs an export as background work: exportTo hands the shown lines and rows to a job that writes
 * them, times itself and logs the outcome, while work_ reports a stop through stopped().
 */
#include "ui/EventExporter.h"

#include "events/EventExport.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QElapsedTimer>

EventExporter::EventExporter(QWidget* window, const EventTable& table)
    : table_(table)
    , work_(window, BackgroundWork::Shows::Progress, QStringLiteral("Writing")) {
    work_.onStopped = [this] { emit stopped(); };
}

void EventExporter::exportTo(const QString& fileName) {
    // The job captures its own shown and name and does not touch this object.
    work_.start<bool>(
        [shown = table_.shown(), name = fileName](LoadReport& report) {
            QElapsedTimer clock;
            clock.start();
            try {
                exportEvents(shown.lines, shown.rows, name, report);
            } catch (const PlatformError& e) {
                qCWarning(lcExport) << "export to" << name << "failed:" << e.text() << e.detail();
                // Rethrown so that work_ learns of the failure too.
                throw;
            }
            qCInfo(lcExport) << "exported" << shown.rows.count() << "rows to" << name << "in"
                             << clock.elapsed() << "ms";
            return true;
        },
        [](bool) {});
}
