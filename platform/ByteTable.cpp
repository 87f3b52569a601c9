/*
 * Builds each table's inverse on first request, under a lock, and returns references that stay
 * valid afterwards.
 */
#include "platform/ByteTable.h"

#include <map>
#include <memory>
#include <mutex>

const ByteTableInverse& ByteTableInverse::of(const ByteTable* table) {
    static std::mutex mutex;
    static std::map<const ByteTable*, std::unique_ptr<ByteTableInverse>> inverses;
    const std::lock_guard lock(mutex);
    std::unique_ptr<ByteTableInverse>& inverse = inverses[table];
    if (!inverse) {
        inverse = std::make_unique<ByteTableInverse>();
        // Starts at 1, since a stored 0 means "no byte".
        for (int b = 1; b < 256; ++b)
            inverse->byte_[table ? (*table)[std::size_t(b)] : char16_t(b)] = std::uint8_t(b);
    }
    return *inverse;
}
