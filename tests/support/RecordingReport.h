/*
 * Collects what a load reports while it runs, so that a test can compare it afterwards. Text goes
 * into three string lists under one mutex, while the byte total and the cancel flag are atomics
 * outside it. The test sets cancel and trustAnswer, the work reads them through cancelled() and
 * trustCertificate(), and the getters can be called while work still reports.
 */
#pragma once

#include "sources/LoadReport.h"

#include <QStringList>
#include <atomic>
#include <mutex>

// A report that keeps what work told it, answers the certificate question
// as set, and cancels when told; safe from any thread.
class RecordingReport : public LoadReport {
public:
    std::atomic<bool> cancel{false};
    bool trustAnswer = false;

    void reading(const QString& name, int index, int count) override {
        const std::lock_guard<std::mutex> hold(lock_);
        // The index counts from 0, so reading("a", 0, 3) is kept as "a 1/3".
        items_ << QStringLiteral("%1 %2/%3").arg(name).arg(index + 1).arg(count);
    }
    void addBytes(qint64 n) override { bytes_ += n; }
    bool cancelled() const override { return cancel; }
    void showStatus(const QString& text) override {
        const std::lock_guard<std::mutex> hold(lock_);
        statuses_ << text;
    }
    bool trustCertificate(const HttpCertificate& certificate, bool changed) override {
        const std::lock_guard<std::mutex> hold(lock_);
        questions_ << QStringLiteral("%1:%2").arg(certificate.host).arg(changed);
        return trustAnswer;
    }

    qint64 bytes() const { return bytes_; }
    QStringList items() const { return locked(items_); }
    QStringList statuses() const { return locked(statuses_); }
    QStringList questions() const { return locked(questions_); }

private:
    QStringList locked(const QStringList& list) const {
        // The returned copy is made before hold releases the mutex, so a writer cannot change the
        // list halfway through.
        const std::lock_guard<std::mutex> hold(lock_);
        return list;
    }

    mutable std::mutex lock_;
    QStringList items_;
    QStringList statuses_;
    QStringList questions_;
    std::atomic<qint64> bytes_{0};
};
