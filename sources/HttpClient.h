#pragma once

#include "platform/BigBuffer.h"
#include "platform/PlatformError.h"
#include "sources/CertificateTrust.h"
#include "sources/HttpCertificate.h"
#include "sources/HttpTrustStore.h"
#include "sources/LoadLimits.h"
#include "sources/LoadReport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkCookieJar>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>

struct HttpResponse {
    QByteArray contentType;
    // Exactly the bytes of the body: size() is their count.
    BigBuffer body;

    QByteArrayView bodyBytes() const {
        return {reinterpret_cast<const char*>(body.data()), qsizetype(body.size())};
    }
};

// Any failure of a post: no connection, a TLS failure or a refused
// certificate, a status outside 2xx, a cut or silent answer. The text says
// what went wrong for a developer; the user is shown one fixed message.
class HttpError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// An answer whose body grew past HttpOptions::maxAnswerBytes.
class HttpAnswerTooLarge : public HttpError {
public:
    HttpAnswerTooLarge()
        : HttpError(QStringLiteral("answer too large")) {}
};

// Takes an answer's body as it arrives, so that it is never gathered in
// memory. Called on the posting thread while the transfer runs.
class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // A body of this Content-Type starts; whatever was taken before is void.
    virtual void start(QByteArrayView contentType) = 0;
    // Its next bytes. What this throws, the post throws.
    virtual void take(const char* bytes, std::size_t n) = 0;
};

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{15000};
    // A request that receives nothing for this long fails.
    std::chrono::milliseconds idleTimeout{60000};
    // Certificates of the authorities to trust; empty for the system's own.
    QString caFile;
    // A longer answer fails with HttpAnswerTooLarge.
    qint64 maxAnswerBytes = MaxAnswerBytes;
};

// The HTTP client of the file selection dialog. Each post opens a new direct
// connection (no proxy, no reuse, no redirects) and sends an HTTP/1.0 POST
// with a fixed set of headers in a fixed order. Cookies live in memory for
// as long as the client does. For https the server's certificate must pass
// the system's checks or be one the user trusted for that host and port,
// whom the report of the post asks. Posts may come from any thread.
class HttpClient {
public:
    explicit HttpClient(CertificateTrust& trust, HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Posts the form fields ("name=value") to url; throws HttpError, or
    // WorkCancelled when report tells so, or std::bad_alloc when the
    // answer does not fit in memory. The bytes of the answer's body
    // are counted in report as they arrive.
    HttpResponse Post(const QString& url, const QStringList& fields,
                      LoadReport& report = LoadReport::none());
    // The same, but the body goes to sink, not into the response.
    HttpResponse Post(const QString& url, const QStringList& fields, LoadReport& report,
                      HttpBodySink& sink);

    qint64 maxAnswerBytes() const { return options_.maxAnswerBytes; }

private:
    struct Target;
    struct Attempt;

    HttpResponse post(const QString& url, const QStringList& fields, LoadReport& report,
                      HttpBodySink* sink);
    Attempt perform(const Target& target, const QByteArray& body,
                    const HttpTrustStore::Entry* pinned, WorkProgress& progress,
                    HttpBodySink* sink);
    HttpCertificate probe(const Target& target);
    HttpResponse finish(Attempt&& attempt);

    CertificateTrust& trust_;
    HttpOptions options_;
    std::mutex cookiesLock_;
    QNetworkCookieJar cookies_;
};
