#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The LogsEvent server of tools/ as a child process on a free loopback port;
// killed when this goes out of scope.
class RemoteServer {
public:
    RemoteServer() = default;
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Starts it with these switches and waits until it listens. On failure
    // the reason is in error().
    bool start(const QStringList& arguments);
    void stop();

    int port() const { return port_; }
    QString url(const QString& scheme = QStringLiteral("http")) const;
    const QString& error() const { return error_; }

private:
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// The requests a server started with --record wrote to file, one raw
// request (head and body) each.
QList<QByteArray> recordedRequests(const QString& file);

// Runs openssl with these arguments; false when it fails.
bool runOpenssl(const QStringList& arguments);

// Writes folder/name.crt and folder/name.key: an EC certificate valid for
// two days, with a new key or the one already in name.key. A CA given as
// "path/ca" (ca.crt, ca.key) signs it, else it signs itself. altName is its
// subjectAltName.
bool makeCertificate(const QString& folder, const QString& name, const QString& subject,
                     bool reuseKey = false, const QString& ca = {},
                     const QString& altName = QStringLiteral("IP:127.0.0.1"));

// The SHA-256 fingerprint openssl reports for a PEM certificate.
QString opensslFingerprint(const QString& certificateFile);
