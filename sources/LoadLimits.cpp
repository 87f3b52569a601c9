/*
 * Words the out-of-memory message, with the size in SI units and one decimal: 1500000 bytes read
 * "1.5 MB" in English.
 */
#include "sources/LoadLimits.h"

#include <QLocale>

QString tooLargeForMemoryText(int loaded, int total, qint64 bytes) {
    return QStringLiteral("The event logs are too large for the memory available: %1 of %2 were "
                          "loaded (%3) before it ran out.")
        .arg(loaded)
        .arg(total)
        .arg(QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat));
}
