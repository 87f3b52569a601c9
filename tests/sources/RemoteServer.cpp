/*
 * Runs a server script under Python as a child process, splits a file of recorded requests, and
 * drives the openssl command line for certificates and fingerprints. start() launches the child,
 * reads the port from the first line it prints and keeps it in port_, which url() puts into the
 * address, so url() is of use only after start() returned true. stop() ends the child and zeroes
 * the port; start() and the destructor both go through it. The free functions share no state with
 * the class.
 */
#include "RemoteServer.h"

#include <QDeadlineTimer>
#include <QFile>

RemoteServer::~RemoteServer() {
    stop();
}

// Stops a child left from an earlier call first, since a QProcess runs one program at a time. Port
// 0 leaves the choice of a free port to the system, so the real number has to be read back from
// the output.
bool RemoteServer::start(const QStringList& arguments) {
    stop();
    process_.setProgram(QStringLiteral(PYTHON3));
    process_.setArguments(QStringList{QStringLiteral(EVENTLOG_SERVER), QStringLiteral("--port"),
                                      QStringLiteral("0")} +
                          arguments);
    process_.start();
    if (!process_.waitForStarted(10000)) {
        error_ = process_.errorString();
        return false;
    }
    // The first line of output is the port; it comes once the socket listens.
    QDeadlineTimer deadline(15000);
    // waitForReadyRead() may return with only part of a line, hence the loop; all rounds share one
    // 15 second deadline.
    while (!process_.canReadLine()) {
        if (process_.state() != QProcess::Running || deadline.hasExpired() ||
            !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            // The line can arrive during a wait that ends in false, so the buffer is asked again
            // before giving up.
            if (!process_.canReadLine()) {
                error_ = QStringLiteral("server did not come up: ") +
                         QString::fromLocal8Bit(process_.readAllStandardError());
                stop();
                return false;
            }
        }
    }
    // Text that is not a number gives 0, which makes start() return false.
    port_ = process_.readLine().trimmed().toInt();
    return port_ > 0;
}

void RemoteServer::stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // Waits for the exit so that process_ is idle before it is started again or destroyed.
        process_.waitForFinished(5000);
    }
    port_ = 0;
}

QString RemoteServer::url(const QString& scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2/api").arg(scheme).arg(port_);
}

QList<QByteArray> recordedRequests(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QList<QByteArray> requests;
    qsizetype at = 0;
    while (at < all.size()) {
        // A request ends Content-Length bytes after its blank line: with headEnd 40 and length 5
        // the next one begins at 40 + 4 + 5 = 49. Without a blank line the rest of the file
        // becomes the last entry.
        const qsizetype headEnd = all.indexOf("\r\n\r\n", at);
        if (headEnd < 0) {
            requests.append(all.mid(at));
            break;
        }
        qsizetype length = 0;
        // Splitting at LF leaves a CR on each line, which trimmed() removes; 15 is the length of
        // "content-length:".
        for (const QByteArray& line : all.mid(at, headEnd - at).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        const qsizetype end = std::min(all.size(), headEnd + 4 + length);
        requests.append(all.mid(at, end - at));
        at = end;
    }
    return requests;
}

bool runOpenssl(const QStringList& arguments) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is false on a timeout and also when openssl could not be started.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning("openssl failed: %s", openssl.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool makeCertificate(const QString& folder, const QString& name, const QString& subject,
                     bool reuseKey, const QString& ca, const QString& altName) {
    const QString key = folder + QLatin1Char('/') + name + QStringLiteral(".key");
    QStringList arguments{QStringLiteral("req"),
                          QStringLiteral("-x509"),
                          QStringLiteral("-nodes"),
                          QStringLiteral("-days"),
                          QStringLiteral("2"),
                          QStringLiteral("-subj"),
                          QStringLiteral("/CN=") + subject,
                          QStringLiteral("-out"),
                          folder + QLatin1Char('/') + name + QStringLiteral(".crt")};
    // With reuseKey the key file must already exist; it is read, not written.
    if (reuseKey)
        arguments << QStringLiteral("-new") << QStringLiteral("-key") << key;
    else
        arguments << QStringLiteral("-newkey") << QStringLiteral("ec") << QStringLiteral("-pkeyopt")
                  << QStringLiteral("ec_paramgen_curve:prime256v1") << QStringLiteral("-keyout")
                  << key;
    if (!ca.isEmpty())
        arguments << QStringLiteral("-CA") << ca + QStringLiteral(".crt")
                  << QStringLiteral("-CAkey") << ca + QStringLiteral(".key")
                  << QStringLiteral("-addext") << QStringLiteral("basicConstraints=CA:FALSE");
    if (!altName.isEmpty())
        arguments << QStringLiteral("-addext") << QStringLiteral("subjectAltName=") + altName;
    return runOpenssl(arguments);
}

QString opensslFingerprint(const QString& certificateFile) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-in"), certificateFile,
                   QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256")});
    if (!openssl.waitForFinished(30000))
        return {};
    const QByteArray out = openssl.readAllStandardOutput().trimmed();
    // Keeps what follows the equals sign. Without one, indexOf() gives -1 and the whole output is
    // returned.
    return QString::fromLatin1(out.mid(out.indexOf('=') + 1));
}
