// One event line to Time, Type and Description, from either storage.
#include "FuzzCheck.h"
#include "events/EventLine.h"
#include "events/LineList.h"
#include "tests/support/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TestFilesScope files;
    // Even-length input as UTF-16, so every code unit value occurs.
    const QString text = QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const LineList lines = linesOf(text);
    for (int i = 0; i < lines.count(); ++i) {
        const LineText stored = lines.line(i);
        const QString line = stored.toString();
        const EventRow row = SplitEventLine(stored);
        FUZZ_CHECK(row == SplitEventLine(QStringView(line)));

        // The fields are pieces of the line, in order, where they belong.
        FUZZ_CHECK(row.Time == line.left(19));
        const QString rest = line.mid(20);
        FUZZ_CHECK(rest.left(row.Type.size()) == row.Type && !row.Type.contains(u'|'));
        const qsizetype bar = rest.indexOf(u'|');
        FUZZ_CHECK(bar < 0 ? row.Type.isEmpty() : bar == row.Type.size());
        const QString after = bar < 0 ? rest : rest.mid(bar + 1);
        FUZZ_CHECK(row.Description == after.left(9999));
        FUZZ_CHECK(row.Description.size() <= 9999);
    }
    return 0;
}
