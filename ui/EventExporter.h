#pragma once

#include "events/EventTable.h"
#include "ui/BackgroundWork.h"

#include <QObject>

// Writes the rows shown to a file off the UI thread, with progress and
// Cancel; a cancelled or failed export leaves an old file as it was. The
// window asks for the name.
class EventExporter : public QObject {
    Q_OBJECT
public:
    EventExporter(QWidget* window, const EventTable& table);

    void exportTo(const QString& fileName);
    bool isBusy() const { return work_.isBusy(); }
    // Drops the export under way; the writer leaves no file behind.
    void cancel() { work_.cancel(); }
    // The user's cancel: as cancel(), then stopped.
    void cancelByUser() { work_.cancelByUser(); }

signals:
    // The export ended without writing the file: cancelled, or failed and
    // its error box shown.
    void stopped();

private:
    const EventTable& table_;
    BackgroundWork work_;
};
