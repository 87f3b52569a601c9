#pragma once

#include <QString>
#include <exception>

// What work off the UI thread tells while it runs, and how it learns that
// the user cancelled it. Called from any thread.
class WorkProgress {
public:
    virtual ~WorkProgress() = default;

    // Starts on item index (from 0) of count: a file, a day, a block of rows.
    virtual void reading(const QString& /*name*/, int /*index*/, int /*count*/) {}
    // More bytes of the items were read.
    virtual void addBytes(qint64 /*bytes*/) {}
    virtual bool cancelled() const { return false; }

    // Throws WorkCancelled once the work is cancelled.
    void checkCancelled() const;

    // For work that nobody watches.
    static WorkProgress& none();
};

// Thrown where work notices that it was cancelled. The work ends like a
// failed one, without a message.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};
