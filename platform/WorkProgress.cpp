/*
 * Turns a polled cancelled() into an exception and supplies one shared, unwatched progress object.
 */
#include "platform/WorkProgress.h"

void WorkProgress::checkCancelled() const {
    if (cancelled())
        throw WorkCancelled();
}

WorkProgress& WorkProgress::none() {
    static WorkProgress unwatched;
    return unwatched;
}
