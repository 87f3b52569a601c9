// The filter over random lines and random settings: the parallel pass over
// the chunks must keep exactly the lines of the plain one-line-at-a-time pass
// and count the same lines of Types in no box.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "events/EventFilter.h"
#include "tests/support/FilterYardstick.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TestFilesScope files;
    if (size < 3)
        return 0;
    // Two bytes of checked boxes, one of how to share the work, then the
    // parts: start time, end time, include memo, exclude memo, lines.
    std::array<bool, FilterSettings::TypeCount> checked{};
    for (int i = 0; i < FilterSettings::TypeCount; ++i)
        checked[std::size_t(i)] = ((data[i / 8] >> (i % 8)) & 1) != 0;
    const FilterPass pass{1 + data[2] % 3, 1 + (data[2] >> 2) % 9};
    const QList<QByteArrayView> parts = fuzzParts(data + 3, size - 3);

    FilterSettings settings;
    if (parts.size() >= 2)
        settings.StoreSettings(AnsiCodePage::decode(parts[0]), AnsiCodePage::decode(parts[1]),
                               checked, AnsiCodePage::decode(parts.value(2)),
                               AnsiCodePage::decode(parts.value(3)));
    const LineList lines = fuzzLines(parts.value(4, parts.last()));

    const FilterResult expected = filterLinesOneByOne(lines, settings);
    FUZZ_CHECK(filterLines(lines, settings, pass) == expected);
    FUZZ_CHECK(filterLines(lines, settings) == expected);
    return 0;
}
