#include "tagstarts.h"

#include "bytescan.h"

#include <algorithm>
#include <bit>

namespace xml {

namespace {

// Offsets written for each 64-byte span whatever its count of '<', so that
// the common spans take no branch on that count.
constexpr std::size_t written = 8;

}  // namespace

void TagStarts::index(const char* start, const char* end)
{
    const auto size = static_cast<std::size_t>(end - start);
    const std::size_t spans = size / 64 + 1;
    // Room for every byte of the spans to be a '<', and for the offsets
    // written past the last one.
    if (capacity_ < 64 * spans + written) {
        capacity_ = 64 * spans + written;
        offsets_.reset(new std::uint32_t[capacity_]);
    }
    start_ = start;
    at_ = 0;
    std::uint32_t* out = offsets_.get();
    for (std::size_t span = 0; span < spans; ++span) {
        std::uint64_t bits = bytescan::anyOf64<bytescan::Scan, '<'>(start + 64 * span);
        if (span + 1 == spans)  // only the one at end of the bytes from end on
            bits &= (std::uint64_t{1} << size % 64 << 1) - 1;
        const auto base = static_cast<std::uint32_t>(64 * span);
        // The first `written` set bits' offsets, each step clearing the lowest
        // bit; the count of bits set in them decides how far out moves.
        std::uint32_t* const first = out;
        for (std::size_t i = 0; i < written; ++i) {
            first[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
            out += bits != 0;
            bits &= bits - 1;
        }
        bytescan::forEachBit(bits, [&out, base](std::size_t bit) { *out++ = base + static_cast<std::uint32_t>(bit); });
    }
}

void TagStarts::rewind(std::uint32_t offset)
{
    at_ = static_cast<std::size_t>(std::lower_bound(offsets_.get(), offsets_.get() + at_, offset) - offsets_.get());
}

}  // namespace xml
