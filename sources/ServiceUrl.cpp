#include "sources/ServiceUrl.h"

QString serviceUrl(const QString& ipAddress, const QString& filePort, const QString& apiPath) {
    QString url = ipAddress;
    if (!url.contains(QLatin1String("http")))
        url.prepend(QLatin1String("http://"));
    if (filePort != QLatin1String("80"))
        url += QLatin1Char(':') + filePort;
    return url + QLatin1Char('/') + apiPath;
}
