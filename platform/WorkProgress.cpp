#include "platform/WorkProgress.h"

void WorkProgress::checkCancelled() const {
    if (cancelled())
        throw WorkCancelled();
}

WorkProgress& WorkProgress::none() {
    class Unwatched : public WorkProgress {
    public:
        void reading(const QString&, int, int) override {}
        void addBytes(qint64) override {}
        bool cancelled() const override { return false; }
    };
    static Unwatched unwatched;
    return unwatched;
}
