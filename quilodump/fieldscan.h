// Finding where each text field of a record stops being copyable as it
// stands, for the whole record at once: the stop bytes of its 70 bytes in
// five vector compares (see bytescan.h), then each field's length from the
// mask with no loop over the bytes and no branch on where the text ends,
// which varies from record to record and would be mispredicted on nearly
// every field.
#pragma once

#include "bytescan.h"
#include "pdb.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace fieldscan {

// The bytes not copied as they stand: below a space (the terminating zero,
// tab and the other control bytes), a comma, 0x7F, and 0x80 and above.
template <class Impl>
[[gnu::always_inline]] inline bytescan::Mask stops(const char* p)
{
    return bytescan::outside<Impl, 0x20, 0x7E, ','>(p);
}

// The stops of a record, bit i for byte i: bytes 0 to 63 in front, and the
// last span of the record, from backStart on, in back.
struct RecordStops {
    std::uint64_t front;
    bytescan::Mask back;
};
constexpr std::size_t frontSize = 64;
constexpr std::size_t backStart = pdb::recordSize - bytescan::spanSize;
static_assert(pdb::recordSize > frontSize && pdb::recordSize <= frontSize + bytescan::spanSize);

// Reads the pdb::recordSize bytes at rec, and no more.
template <class Impl = bytescan::Scan>
RecordStops recordStops(const char* rec)
{
    std::uint64_t front = 0;
    for (std::size_t at = 0; at < frontSize; at += bytescan::spanSize)
        front |= std::uint64_t{stops<Impl>(rec + at)} << at;
    return {front, stops<Impl>(rec + backStart)};
}

// How many of the Width bytes at Offset in the record come before its
// first stop; Width when there is none.
template <std::size_t Offset, std::size_t Width>
std::size_t plainLength(const RecordStops& s)
{
    static_assert(Width < 32 && Offset + Width <= pdb::recordSize);
    constexpr std::uint64_t end = std::uint64_t{1} << Width;  // the end of the field stops too
    if constexpr (Offset + Width <= frontSize) {
        return static_cast<std::size_t>(std::countr_zero(s.front >> Offset | end));
    } else {
        static_assert(Offset >= backStart, "a field lies in the front or in the back");
        return static_cast<std::size_t>(std::countr_zero(std::uint64_t{s.back} >> (Offset - backStart) | end));
    }
}

}  // namespace fieldscan
