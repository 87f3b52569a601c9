#include "sources/LoadProgress.h"

LoadProgress& LoadProgress::none() {
    class Unwatched : public LoadProgress {
    public:
        void reading(const QString&, int, int) override {}
        void addBytes(qint64) override {}
        bool cancelled() const override { return false; }
    };
    static Unwatched unwatched;
    return unwatched;
}
