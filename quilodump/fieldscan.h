// Finding where a text field's bytes stop being copyable as they stand,
// eight bytes at a time: no loop over the bytes, and no branch on where the
// text ends, which varies from record to record and would be mispredicted
// on nearly every field.
#pragma once

#include "bytewords.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace fieldscan {

using bytewords::eachByte;
using bytewords::loadLittle;
using Word = bytewords::Word;
constexpr std::size_t wordSize = sizeof(Word);

// The high bit set in every byte of w that is not copied as it stands: below
// a space (the terminating zero, tab and the other control bytes), a comma,
// 0x7F, and 0x80 and above. A byte minus 0x20 sets its high bit when the byte
// is below 0x20 or from 0xA0 on, and adding 0x21 to that sets it from 0x7F
// on. A subtraction borrows, and the addition carries, into the next byte only
// out of a byte it sets, so the lowest byte set is exact; bytes above it may
// be set wrongly.
constexpr Word stopBytes(Word w)
{
    const Word fromSpace = w - eachByte(0x20);
    const Word pastTilde = fromSpace + eachByte(0x21);
    const Word comma = (w ^ eachByte(',')) - eachByte(0x01);
    return (fromSpace | pastTilde | comma) & eachByte(0x80);
}

// stopBytes as one bit a byte, bit i for byte i: the multiplication moves
// each high bit to its own place in the top byte.
constexpr std::uint32_t stopBits(Word w) { return static_cast<std::uint32_t>(stopBytes(w) * 0x0002040810204081 >> 56); }

// The bytes plainLength reads for a field of this width: whole words.
constexpr std::size_t bytesRead(std::size_t width) { return (width + wordSize - 1) / wordSize * wordSize; }

// How many of the Width bytes at p come before the first one stopBytes sets;
// Width when none does. Reads bytesRead(Width) bytes at p.
template <std::size_t Width>
std::size_t plainLength(const char* p)
{
    static_assert(Width < 32, "the bits of every word and the end of the field fit one 32-bit number");
    constexpr std::size_t words = bytesRead(Width) / wordSize;
    std::uint32_t stops = std::uint32_t{1} << Width;  // the end of the field stops too
    for (std::size_t i = 0; i < words; ++i)
        stops |= stopBits(loadLittle(p + i * wordSize)) << (i * wordSize);
    return static_cast<std::size_t>(std::countr_zero(stops));
}

}  // namespace fieldscan
