// Where the '<' bytes of the block in hand lie: one bit a byte, found for the
// whole block in one pass of 64-byte vector compares (common/bytescan.h) when
// the block is taken, so that the reader jumps from one tag to the next
// instead of testing the bytes between them one by one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xml {

class TagStarts {
public:
    // Finds the '<' bytes of [start, end]; the byte at end is '<', and the 63
    // bytes after it may be read.
    void index(const char* start, const char* end);

    // The first '<' from `from` on, `from` in [start, end] of the block
    // indexed: at most end.
    const char* next(const char* from) const
    {
        const auto offset = static_cast<std::size_t>(from - start_);
        std::size_t word = offset / 64;
        std::uint64_t bits = words_[word] & ~std::uint64_t{0} << offset % 64;
        while (bits == 0)
            bits = words_[++word];
        return start_ + 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
    }

private:
    const char* start_ = nullptr;
    std::vector<std::uint64_t> words_;  // bit i of word w for the byte at start_ + 64 w + i
};

}  // namespace xml
