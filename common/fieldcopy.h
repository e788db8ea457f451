// Copies text into a fixed-width record field, zero-filled after the text,
// with no branch or call per byte.
#pragma once

#include "pdb.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace fieldcopy {

constexpr std::size_t widest = sizeof(pdb::LocationRecord::name);

// widest bytes of 0xFF, then widest zeros: from widest - size on, the mask
// that keeps the first size bytes of a field.
inline constexpr std::array<unsigned char, 2 * widest> keepMask = [] {
    std::array<unsigned char, 2 * widest> m{};
    std::fill_n(m.begin(), widest, 0xFF);
    return m;
}();

// Writes the first size bytes from text into field and zeros after them.
// All N bytes from text are read, so they must be readable; size is at most N.
// The width goes a word at a time, each word masked; the last word ends at
// the field's end, overlapping the one before where N is not a whole number
// of words.
template <std::size_t N>
void copy(const char* text, std::size_t size, std::array<char, N>& field)
{
    static_assert(N <= widest);
    using Word = std::conditional_t<(N >= 8), std::uint64_t, std::uint32_t>;
    static_assert(N >= sizeof(Word));
    for (std::size_t at = 0; at < N; at += sizeof(Word)) {
        const std::size_t start = std::min(at, N - sizeof(Word));
        Word word;
        Word keep;
        std::memcpy(&word, text + start, sizeof word);
        std::memcpy(&keep, keepMask.data() + widest - size + start, sizeof keep);
        word &= keep;
        std::memcpy(field.data() + start, &word, sizeof word);
    }
}

}  // namespace fieldcopy
