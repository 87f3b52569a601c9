#pragma once

#include <cstddef>

// A large raw byte buffer, allocated once at its final size. On Linux it asks
// for transparent huge pages: first-touch page faults would otherwise cost
// more than decoding the text that goes into it.
class BigBuffer {
public:
    BigBuffer() = default;
    explicit BigBuffer(std::size_t size); // throws std::bad_alloc
    ~BigBuffer();
    BigBuffer(BigBuffer&& other) noexcept;
    BigBuffer& operator=(BigBuffer&& other) noexcept;
    BigBuffer(const BigBuffer&) = delete;
    BigBuffer& operator=(const BigBuffer&) = delete;

    std::byte* data() noexcept { return data_; }
    const std::byte* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

    // Gives back the pages past newSize; the buffer stays usable up to newSize.
    void shrink(std::size_t newSize) noexcept;

private:
    void release() noexcept;

    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

// Asks for transparent huge pages on the whole 2 MiB pages inside a large
// block that is about to be written once, where page faults would cost more
// than the writing. A hint only; nothing happens where it is not supported.
void adviseHugePages(void* data, std::size_t bytes) noexcept;
