#pragma once

#include <QString>

// What a load tells while it runs away from the window, and how it learns
// that the user cancelled it. Called from any thread.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;

    // Starts on item index (from 0) of count: a file or a day.
    virtual void reading(const QString& name, int index, int count) = 0;
    // More bytes of the items were read.
    virtual void addBytes(qint64 bytes) = 0;
    virtual bool cancelled() const = 0;

    // For loads that nobody watches.
    static LoadProgress& none();
};

// Thrown where a load notices that it was cancelled. The load ends like a
// failed one, without a message: what it appended before stays loaded.
struct LoadCancelled {};
