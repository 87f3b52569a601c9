#pragma once

#include "platform/WorkProgress.h"
#include "sources/HttpCertificate.h"

#include <QString>

// What a load or a listing tells its window while it runs off the UI
// thread: the progress, the status line text, and the one question that
// must be answered before it can go on. Called from the work's thread.
class LoadReport : public WorkProgress {
public:
    // The status line of the file selection dialog; empty clears it.
    virtual void showStatus(const QString& /*text*/) {}
    // Whether to trust a certificate that failed the system's checks;
    // changed tells that another one was trusted there before. Waits for
    // the answer; false once the work is cancelled, and when nobody watches.
    virtual bool trustCertificate(const HttpCertificate& /*certificate*/, bool /*changed*/) {
        return false;
    }

    // For loads that nobody watches: no status, no certificate trusted.
    static LoadReport& none();
};
