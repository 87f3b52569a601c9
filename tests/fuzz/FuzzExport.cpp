// Rows shown to an export file and back through the loader: one line per
// row, and a row whose Time has 19 code units reads back as the same row.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "events/EventExport.h"
#include "events/EventTable.h"
#include "tests/support/EventViews.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Memory-backed when there is such a folder: the export syncs its file.
QString scratchFolder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tallyglass-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tallyglass-fuzz-XXXXXX"));
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TestFilesScope files;
    HeadlessView view;
    EventTable table(view);
    table.HandOver(fuzzLines(QByteArrayView(data, qsizetype(size))));
    table.ShowAllEvents();

    const QString file = scratchFolder() + QStringLiteral("/export.txt");
    exportEvents(table.EventLines, table.rows(), file);
    TStringList2 back;
    back.LoadFromFile(file);

    FUZZ_CHECK(back.count() == table.rowCount());
    for (int i = 0; i < table.rowCount(); ++i) {
        const EventRow row = table.row(i);
        if (row.Time.size() == 19)
            FUZZ_CHECK(SplitEventLine(back.line(i)) == row);
    }
    return 0;
}
