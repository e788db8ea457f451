// A byte buffer that starts on a page boundary, for the blocks the programs
// read and write. The kernel copies between the page cache and such a buffer
// markedly faster than to or from one a few bytes past a boundary, as a
// plain allocation is: 1.7 times as fast for a read measured here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

constexpr std::size_t pageSize = 4096;  // the smallest page of the machines built for; larger ones are multiples

// Brings in the pages that hold the size bytes at data, all in one system
// call: locking them brings them in together, and they are unlocked at
// once. Fresh memory touched a page at a time takes a fault a page, about a
// quarter of what a fresh page costs on the machines measured. Where
// locking is refused (a low limit on locked memory), the pages come in as
// they are touched, as without this call.
inline void prefault(const void* data, std::size_t size)
{
    static const std::uintptr_t page = [] {
        const long bytes = ::sysconf(_SC_PAGESIZE);
        return bytes > 0 ? static_cast<std::uintptr_t>(bytes) : std::uintptr_t{pageSize};
    }();
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = at - at % page;
    const void* const first = reinterpret_cast<const void*>(start);
    if (size > 0 && ::mlock(first, at + size - start) == 0)
        ::munlock(first, at + size - start);
}

class PageBuffer {
public:
    // No room: one is given by assigning a buffer of some size.
    PageBuffer() = default;
    // size bytes, left uninitialised.
    explicit PageBuffer(std::size_t size)
        : data_(static_cast<char*>(::operator new (size, std::align_val_t{pageSize}))), size_(size)
    {
    }

    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(char* p) const { ::operator delete (p, std::align_val_t{pageSize}); }
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
};
