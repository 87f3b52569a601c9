#include "sources/LoadReport.h"

LoadReport& LoadReport::none() {
    class Unwatched : public LoadReport {
    public:
        void reading(const QString&, int, int) override {}
        void addBytes(qint64) override {}
        bool cancelled() const override { return false; }
        void showStatus(const QString&) override {}
        bool trustCertificate(const HttpCertificate&, bool) override { return false; }
    };
    static Unwatched unwatched;
    return unwatched;
}
