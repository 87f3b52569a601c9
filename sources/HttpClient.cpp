#include "sources/HttpClient.h"

#include "sources/FormBody.h"

#include <QNetworkCookie>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <vector>

namespace {

void initCurlOnce() {
    struct Global {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~Global() { curl_global_cleanup(); }
    };
    static Global global;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Url = std::unique_ptr<CURLU, UrlDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

QByteArray urlPart(CURLU* url, CURLUPart part, unsigned flags) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    QByteArray result(text);
    curl_free(text);
    return result;
}

using Clock = std::chrono::steady_clock;

constexpr long ReceiveBufferBytes = 512L << 10;

// Where the bytes of a body go. With its length known they go straight into
// one buffer of that size. Else, past a small first block, into one buffer
// as large as the limit allows where untouched pages cost nothing (Linux),
// so the body is never copied again; failing that, into blocks, each as
// large as all before it, joined once at the end.
class BodyBuffer {
public:
    // Room for exactly length bytes; only before the first byte.
    void expect(std::size_t length) {
        if (total_ == 0 && length > 0) {
            blocks_.clear();
            blocks_.emplace_back(length);
            used_ = 0;
        }
    }

    // The caller keeps the total within limit. Throws std::bad_alloc.
    void append(const char* data, std::size_t n, std::size_t limit) {
        while (n > 0) {
            if (blocks_.empty() || used_ == blocks_.back().size())
                addRoom(limit);
            const std::size_t part = std::min(n, blocks_.back().size() - used_);
            std::memcpy(blocks_.back().data() + used_, data, part);
            used_ += part;
            total_ += part;
            data += part;
            n -= part;
        }
    }

    std::size_t size() const { return total_; }

    // The whole body as one buffer of exactly its size. Throws std::bad_alloc.
    BigBuffer take() {
        BigBuffer whole;
        if (blocks_.size() == 1) {
            whole = std::move(blocks_.front());
            whole.shrink(total_);
        } else if (total_ > 0) {
            whole = BigBuffer(total_);
            std::size_t at = 0;
            for (BigBuffer& block : blocks_) {
                const std::size_t part = std::min(block.size(), total_ - at);
                std::memcpy(whole.data() + at, block.data(), part);
                at += part;
                block = BigBuffer(); // its pages go back before the next are copied
            }
        }
        blocks_.clear();
        total_ = used_ = 0;
        return whole;
    }

private:
    static constexpr std::size_t FirstBlock = std::size_t(64) << 10;

    void addRoom(std::size_t limit) {
#if defined(__linux__)
        if (blocks_.size() == 1 && !reserveFailed_) {
            try {
                BigBuffer rest(limit);
                std::memcpy(rest.data(), blocks_.front().data(), total_);
                blocks_.front() = std::move(rest);
                return;
            } catch (const std::bad_alloc&) {
                reserveFailed_ = true; // no address space that large: blocks then
            }
        }
#endif
        blocks_.emplace_back(std::min(std::max(total_, FirstBlock), limit - total_));
        used_ = 0;
    }

    std::vector<BigBuffer> blocks_;
    std::size_t used_ = 0; // in the last block
    std::size_t total_ = 0;
    bool reserveFailed_ = false;
};

// What one transfer gathers, and when a byte last moved either way.
struct Transfer {
    CURL* handle = nullptr;
    BodyBuffer body;
    HttpBodySink* sink = nullptr; // takes the body instead of body
    std::exception_ptr sinkFailure;
    qint64 received = 0; // bytes of the body, wherever they went
    bool bodyStarted = false;
    WorkProgress* progress = nullptr;
    bool cancelled = false;
    qint64 maxBody = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
    QList<QByteArray> setCookies;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t sent = 0;
    std::chrono::milliseconds idleTimeout{};
    bool idleExpired = false;
};

// The length the server announced for the body, or -1.
qint64 announcedLength(CURL* handle) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return qint64(length);
}

size_t collectBody(char* data, size_t size, size_t count, void* transfer) {
    auto* t = static_cast<Transfer*>(transfer);
    t->lastActivity = Clock::now();
    const qint64 n = qint64(size * count);
    const qint64 announced = t->bodyStarted ? -1 : announcedLength(t->handle);
    if (announced > t->maxBody || t->received + n > t->maxBody) {
        t->tooLarge = true;
        return 0; // ends the transfer
    }
    // Nothing may be thrown through the transfer's own code.
    try {
        if (t->sink) {
            if (!t->bodyStarted) {
                const char* type = nullptr;
                curl_easy_getinfo(t->handle, CURLINFO_CONTENT_TYPE, &type);
                t->sink->start(type ? QByteArrayView(type) : QByteArrayView());
            }
            t->bodyStarted = true;
            t->sink->take(data, std::size_t(n));
        } else {
            if (!t->bodyStarted && announced > 0)
                t->body.expect(std::size_t(announced));
            t->bodyStarted = true;
            t->body.append(data, std::size_t(n), std::size_t(t->maxBody));
        }
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    } catch (...) {
        t->sinkFailure = std::current_exception();
        return 0;
    }
    t->received += n;
    t->progress->addBytes(n);
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* transfer) {
    auto* t = static_cast<Transfer*>(transfer);
    t->lastActivity = Clock::now();
    QList<QByteArray>* list = &t->setCookies;
    const QByteArrayView line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/")) // a new response head: an interim one's cookies do not count
        list->clear();
    // The head is complete: a body announced past the limit is refused
    // before any of it arrives.
    if ((line == "\r\n" || line == "\n") && announcedLength(t->handle) > t->maxBody) {
        t->tooLarge = true;
        return 0;
    }
    const QByteArrayView name = "set-cookie:";
    if (line.size() > name.size() && line.first(name.size()).toByteArray().toLower() == name)
        list->append(line.sliced(name.size()).trimmed().toByteArray());
    return size * count;
}

// Ends a transfer that was cancelled, or on which nothing has moved for the
// idle time-out. Also called while nothing arrives, so a server that trickles
// its answer is cancelled within a second.
int watchIdle(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(transfer);
    if (t->progress->cancelled()) {
        t->cancelled = true;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    if (uploaded != t->sent) {
        t->sent = uploaded;
        t->lastActivity = now;
    }
    if (now - t->lastActivity < t->idleTimeout)
        return 0;
    t->idleExpired = true;
    return 1;
}

// The "Key:value" lines the TLS library reported for the server's own certificate.
QStringList leafCertInfo(CURL* handle) {
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &info) != CURLE_OK || !info ||
        info->num_of_certs < 1)
        return {};
    QStringList fields;
    for (const curl_slist* item = info->certinfo[0]; item; item = item->next)
        fields.append(QString::fromUtf8(item->data));
    return fields;
}

// Checked once the connection is up and before a byte of the request goes
// out: the pin only covers the key, this covers the certificate itself.
struct CertificateCheck {
    CURL* handle = nullptr;
    QString sha256Fingerprint;
    bool mismatch = false;
};

int checkCertificate(void* check, char*, char*, int, int) {
    auto* c = static_cast<CertificateCheck*>(check);
    HttpCertificate shown;
    if (!shown.readCertInfo(leafCertInfo(c->handle)) ||
        shown.sha256Fingerprint != c->sha256Fingerprint) {
        c->mismatch = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

} // namespace

struct HttpClient::Target {
    Url url;
    QUrl cookieUrl;
    bool https = false;
    QString host;
    int port = 0;
    QByteArray hostHeader;
};

struct HttpClient::Attempt {
    CURLcode code = CURLE_OK;
    long status = 0;
    bool certificateMismatch = false;
    QString error;
    HttpResponse response;

    bool certificateChanged() const {
        return code == CURLE_SSL_PINNEDPUBKEYNOTMATCH || certificateMismatch;
    }
};

HttpClient::HttpClient(CertificateTrust& trust, HttpOptions options)
    : trust_(trust)
    , options_(std::move(options)) {
    initCurlOnce();
}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Post(const QString& url, const QStringList& fields, LoadReport& progress) {
    return post(url, fields, progress, nullptr);
}

HttpResponse HttpClient::Post(const QString& url, const QStringList& fields, LoadReport& progress,
                              HttpBodySink& sink) {
    return post(url, fields, progress, &sink);
}

HttpResponse HttpClient::post(const QString& url, const QStringList& fields, LoadReport& progress,
                              HttpBodySink* sink) {
    Target target;
    target.url.reset(curl_url());
    const QByteArray urlText = url.toUtf8();
    // Without a scheme (possible when "http" stood inside the host name) this
    // takes http; a guessed other scheme is refused below.
    if (!target.url || curl_url_set(target.url.get(), CURLUPART_URL, urlText.constData(),
                                    CURLU_GUESS_SCHEME) != CURLUE_OK)
        throw HttpError(QStringLiteral("malformed URL"));
    const QByteArray scheme = urlPart(target.url.get(), CURLUPART_SCHEME, 0).toLower();
    if (scheme != "http" && scheme != "https")
        throw HttpError(QStringLiteral("not an http or https URL"));
    // User and password in the address would add an Authorization header.
    curl_url_set(target.url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(target.url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(target.url.get(), CURLUPART_OPTIONS, nullptr, 0);
    target.https = scheme == "https";
    const QByteArray host = urlPart(target.url.get(), CURLUPART_HOST, 0);
    target.host = QString::fromUtf8(host);
    target.port = urlPart(target.url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).toInt();
    const QByteArray explicitPort =
        urlPart(target.url.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
    target.hostHeader = explicitPort.isEmpty() ? host : host + ':' + explicitPort;
    target.cookieUrl = QUrl(QString::fromUtf8(urlPart(target.url.get(), CURLUPART_URL, 0)));

    const QByteArray body = encodeFormBody(fields);
    if (!target.https)
        return finish(perform(target, body, nullptr, progress, sink));

    HttpTrustStore store(trust_);
    const QString place = HttpTrustStore::placeOf(target.host, target.port);
    bool changed = false;
    if (const auto entry = store.find(place)) {
        Attempt pinned = perform(target, body, &*entry, progress, sink);
        if (!pinned.certificateChanged())
            return finish(std::move(pinned));
        changed = true;
    }
    Attempt verified = perform(target, body, nullptr, progress, sink);
    if (verified.code != CURLE_PEER_FAILED_VERIFICATION) {
        if (changed && verified.code == CURLE_OK)
            store.forget(place); // the server now has a certificate the system trusts
        return finish(std::move(verified));
    }

    // Nothing of the request has been sent; look at the certificate without
    // sending anything and let the user decide.
    const HttpCertificate certificate = probe(target);
    if (!progress.trustCertificate(certificate, changed)) {
        progress.checkCancelled();
        throw HttpError(QStringLiteral("certificate not trusted: ") + verified.error);
    }
    store.trust(place, certificate);
    const HttpTrustStore::Entry entry{certificate.sha256Fingerprint, certificate.publicKeyPin};
    return finish(perform(target, body, &entry, progress, sink));
}

HttpClient::Attempt HttpClient::perform(const Target& target, const QByteArray& body,
                                        const HttpTrustStore::Entry* pinned, WorkProgress& progress,
                                        HttpBodySink* sink) {
    Attempt attempt;
    Easy easy(curl_easy_init());
    CURL* h = easy.get();
    if (!h)
        throw HttpError(QStringLiteral("cannot start a transfer"));

    QByteArray cookieHeader;
    std::unique_lock<std::mutex> cookiesHeld(cookiesLock_);
    const QList<QNetworkCookie> cookies = cookies_.cookiesForUrl(target.cookieUrl);
    cookiesHeld.unlock();
    for (const QNetworkCookie& cookie : cookies) {
        if (!cookieHeader.isEmpty())
            cookieHeader += "; ";
        cookieHeader += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    // The empty Host entry keeps curl from writing its own Host line first;
    // curl then writes the remaining entries in exactly this order.
    const QByteArray lines[] = {
        "Host:",
        "Connection: keep-alive",
        "Content-Type: application/x-www-form-urlencoded",
        "Content-Length: " + QByteArray::number(body.size()),
        "Host: " + target.hostHeader,
        "Accept: text/html, */*",
        "User-Agent: Mozilla/5.0 (compatible; OV Server)",
        cookieHeader.isEmpty() ? QByteArray() : "Cookie: " + cookieHeader,
    };
    List headers;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        curl_slist* grown = curl_slist_append(headers.get(), line.constData());
        if (!grown)
            throw HttpError(QStringLiteral("out of memory"));
        (void)headers.release();
        headers.reset(grown);
    }

    char error[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.handle = h;
    transfer.progress = &progress;
    transfer.sink = sink;
    transfer.maxBody = options_.maxAnswerBytes;
    transfer.idleTimeout = options_.idleTimeout;
    CertificateCheck check{h, pinned ? pinned->sha256Fingerprint : QString(), false};

    curl_easy_setopt(h, CURLOPT_CURLU, target.url.get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Fewer, larger reads: a day's log is tens of megabytes.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, long(ReceiveBufferBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchIdle);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
#ifdef Q_OS_WIN
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
    const QByteArray caFile = options_.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    const QByteArray pin = pinned ? pinned->publicKeyPin.toLatin1() : QByteArray();
    if (pinned) {
        // The user trusted exactly this certificate here; the system's checks
        // do not apply to it.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, pin.constData());
        curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, checkCertificate);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, &check);
    } else {
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    }

    attempt.code = curl_easy_perform(h);
    if (transfer.cancelled)
        throw WorkCancelled();
    if (transfer.tooLarge)
        throw HttpAnswerTooLarge();
    if (transfer.outOfMemory)
        throw std::bad_alloc();
    if (transfer.sinkFailure)
        std::rethrow_exception(transfer.sinkFailure);
    if (attempt.code == CURLE_OK) // else the body is never looked at
        attempt.response.body = transfer.body.take();
    attempt.certificateMismatch = check.mismatch;
    attempt.error =
        transfer.idleExpired
            ? QStringLiteral("nothing received for %1 ms").arg(options_.idleTimeout.count())
            : QString::fromUtf8(error[0] ? error : curl_easy_strerror(attempt.code));
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &attempt.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        attempt.response.contentType = contentType;
    const std::lock_guard<std::mutex> cookiesHeldToSet(cookiesLock_);
    for (const QByteArray& value : transfer.setCookies)
        cookies_.setCookiesFromUrl(QNetworkCookie::parseCookies(value), target.cookieUrl);
    return attempt;
}

HttpCertificate HttpClient::probe(const Target& target) {
    Easy easy(curl_easy_init());
    CURL* h = easy.get();
    if (!h)
        throw HttpError(QStringLiteral("cannot start a transfer"));
    char error[CURL_ERROR_SIZE] = {};
    // Connects and completes the handshake only: the request, and with it the
    // password, never goes to a server that is not trusted yet.
    curl_easy_setopt(h, CURLOPT_CURLU, target.url.get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        throw HttpError(QStringLiteral("certificate probe: ") +
                        QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)));
    HttpCertificate certificate;
    if (!certificate.readCertInfo(leafCertInfo(h)))
        throw HttpError(QStringLiteral("certificate probe: the certificate cannot be read"));
    certificate.host = target.host;
    certificate.port = target.port;
    return certificate;
}

HttpResponse HttpClient::finish(Attempt&& attempt) {
    if (attempt.code != CURLE_OK)
        throw HttpError(attempt.error);
    if (attempt.status < 200 || attempt.status > 299)
        throw HttpError(
            QStringLiteral("the server answered with HTTP status %1").arg(attempt.status));
    return std::move(attempt.response);
}
