/*
 * Holds one block of raw memory, taken either from a private mapping or from the heap. The
 * constructor makes the choice by size, and a non-zero mapped_ records it, so that shrink() and
 * release() hand the memory back the way it came. size_ is the size the caller asked for, while
 * mapped_ is the length of the mapping, which is usually larger.
 */
#include "platform/BigBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define TALLYGLASS_MMAP 1
#endif

namespace {
#if TALLYGLASS_MMAP
constexpr std::size_t HugePage = std::size_t(2) << 20;
// Below this the buffer is not worth a mapping of its own.
constexpr std::size_t MapThreshold = std::size_t(1) << 20;

std::size_t pageSize() {
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}
#endif
} // namespace

BigBuffer::BigBuffer(std::size_t size)
    : size_(size) {
    if (size == 0)
        return;
#if TALLYGLASS_MMAP
    if (size >= MapThreshold) {
        // Rounding up must not wrap around, as it could near 4 GiB in 32 bits.
        if (size > std::numeric_limits<std::size_t>::max() - HugePage)
            throw std::bad_alloc();
        // Whole huge pages: a request for 3 MiB maps 4 MiB.
        const std::size_t length = (size + HugePage - 1) / HugePage * HugePage;
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        // The result is ignored, since a refusal just leaves the mapping on ordinary pages.
        madvise(p, length, MADV_HUGEPAGE);
        data_ = static_cast<std::byte*>(p);
        mapped_ = length;
        return;
    }
#endif
    data_ = static_cast<std::byte*>(std::malloc(size));
    if (!data_)
        throw std::bad_alloc();
}

BigBuffer::~BigBuffer() {
    release();
}

// The source is left empty with mapped_ at 0, so its destructor only frees a null pointer.
BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , mapped_(std::exchange(other.mapped_, 0)) {}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
    // Without this test a self-move would release the very block it is about to take over.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void BigBuffer::shrink(std::size_t newSize) noexcept {
    if (newSize >= size_)
        return;
    size_ = newSize;
#if TALLYGLASS_MMAP
    if (mapped_) {
        // The page holding the last kept byte must stay: with 4096-byte pages, a newSize of 5000
        // keeps 8192 bytes. A heap block only gets a smaller size_.
        const std::size_t keep = (newSize + pageSize() - 1) / pageSize() * pageSize();
        if (keep < mapped_) {
            munmap(data_ + keep, mapped_ - keep);
            mapped_ = keep;
            // Nothing is mapped any more, so release() will take the heap branch, where freeing
            // null is harmless.
            if (keep == 0)
                data_ = nullptr;
        }
    }
#endif
}

void BigBuffer::release() noexcept {
#if TALLYGLASS_MMAP
    if (mapped_) {
        munmap(data_, mapped_);
        data_ = nullptr;
        mapped_ = 0;
        size_ = 0;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

void adviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) noexcept {
#if TALLYGLASS_MMAP
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end rounds down: 4 MiB at address 1 MiB gives 2 MiB to 4 MiB. A
    // block without a whole huge page inside gives an empty range.
    const std::uintptr_t begin = (first + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
