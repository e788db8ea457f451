#include "tagstarts.h"

#include "bytescan.h"

#include <algorithm>

namespace xml {

void TagStarts::index(const char* start, const char* end)
{
    const auto size = static_cast<std::size_t>(end - start);
    const std::size_t spans = size / 64 + 1;
    // Room for every byte of the spans to be a '<'.
    if (capacity_ < 64 * spans) {
        capacity_ = 64 * spans;
        offsets_.reset(new std::uint32_t[capacity_]);
    }
    start_ = start;
    at_ = 0;
    std::uint32_t* out = offsets_.get();
    for (std::size_t span = 0; span < spans; ++span) {
        std::uint64_t bits = bytescan::anyOf64<bytescan::Scan, '<'>(start + 64 * span);
        if (span + 1 == spans)  // of the bytes from end on, only the one at end
            bits &= (std::uint64_t{1} << size % 64 << 1) - 1;
        const auto base = static_cast<std::uint32_t>(64 * span);
        bytescan::forEachBit(bits, [&out, base](std::size_t bit) { *out++ = base + static_cast<std::uint32_t>(bit); });
    }
}

void TagStarts::rewind(std::uint32_t offset)
{
    at_ = static_cast<std::size_t>(std::lower_bound(offsets_.get(), offsets_.get() + at_, offset) - offsets_.get());
}

}  // namespace xml
