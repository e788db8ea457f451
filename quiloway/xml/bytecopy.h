// Copies of the few bytes of a field, without a library call: the call and
// its choice of method cost more than the copy of a short text.
#pragma once

#include <cstddef>
#include <cstring>

namespace xml {

inline void copyBytes(char* to, const char* from, std::size_t n)
{
    // Two fixed-size copies that overlap in the middle cover every size between:
    // 8 to 16 bytes first, the most common.
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else if (n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
        std::memcpy(to, from, n);
    }
}

// Bytes that copyPadded may read at its source and write at its destination.
constexpr std::size_t paddedCopy = 32;

// A copy between places with paddedCopy bytes of room: a short text, the
// common case, takes one copy of fixed size, with no choice by its size,
// whose branch a line's varying field sizes would often mispredict.
inline void copyPadded(char* to, const char* from, std::size_t n)
{
    if (n <= paddedCopy)
        std::memcpy(to, from, paddedCopy);
    else
        std::memcpy(to, from, n);
}

}  // namespace xml
