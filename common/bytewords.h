// Eight bytes of text handled as one 64-bit word: the load and the per-byte
// test that the programs' word-at-a-time scans share.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace bytewords {

using Word = std::uint64_t;

// The byte b in each of the eight bytes of a word.
constexpr Word eachByte(unsigned char b) { return Word{b} * 0x0101010101010101; }

// The eight bytes at p as one word, the first byte lowest whatever the
// machine's byte order.
inline Word loadLittle(const char* p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        Word reversed = 0;
        for (std::size_t i = 0; i < sizeof w; ++i, w >>= 8)
            reversed = reversed << 8 | (w & 0xFF);
        w = reversed;
    }
    return w;
}

// The high bit set in each byte of w that is zero, and in no other: exact for
// every byte, as no carry crosses from one byte to the next.
constexpr Word zeroBytes(Word w)
{
    constexpr Word low7 = eachByte(0x7F);
    return ~(((w & low7) + low7) | w) & eachByte(0x80);
}

}  // namespace bytewords
