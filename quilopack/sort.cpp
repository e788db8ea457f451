#include "sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

namespace {

// A name as numbers that compare as its bytes do (unsigned, first byte
// first), and the line it came from. The reader zero-fills each name after
// its text, so the whole field orders as the text; its last byte is always
// zero and is left out.
struct SortKey {
    std::uint64_t head = 0;    // bytes 0 to 7
    std::uint64_t middle = 0;  // bytes 8 to 15
    std::uint32_t tail = 0;    // byte 16, then lastLine less the line: of equal names the later line first
};
static_assert(sizeof(pdb::LocationRecord::name) == 18);
static_assert(pdb::maxLocations <= 0x10000);
constexpr std::uint32_t lastLine = 0xFFFF;

// Without branches: which of two names comes first is as good as random, so
// a branch on it would be mispredicted half the time.
inline bool operator<(const SortKey& a, const SortKey& b)
{
    const bool middleLess = (a.middle < b.middle) | ((a.middle == b.middle) & (a.tail < b.tail));
    return (a.head < b.head) | ((a.head == b.head) & middleLess);
}

// Eight bytes from at as a big-endian number.
std::uint64_t bigEndian(const char* at)
{
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < 8; ++i)
        n = n << 8 | static_cast<pdb::Byte>(at[i]);
    return n;
}

SortKey sortKey(const pdb::LocationRecord& rec, std::uint32_t line)
{
    return {bigEndian(rec.name.data()), bigEndian(rec.name.data() + 8),
            static_cast<std::uint32_t>(static_cast<pdb::Byte>(rec.name[16])) << 16 | (lastLine - line)};
}

std::uint32_t line(const SortKey& key) { return lastLine - (key.tail & lastLine); }

// The first byte of a name, the group its key is placed in.
constexpr std::size_t groups = 256;
std::size_t group(const SortKey& key) { return static_cast<std::size_t>(key.head >> 56); }

}  // namespace

// A counting pass places each key in the group of its first byte; each group
// is then sorted on whole names, so a comparison costs the same however long
// a prefix the names share.
std::vector<std::uint32_t> nameOrder(const std::vector<pdb::LocationRecord>& records)
{
    std::vector<SortKey> keys(records.size());
    // The size of each group, then where it starts, then, once its keys are
    // placed, where it ends.
    std::array<std::uint32_t, groups> bounds{};
    for (const auto& rec : records)
        ++bounds[static_cast<pdb::Byte>(rec.name[0])];
    std::uint32_t start = 0;
    for (auto& bound : bounds)
        start += std::exchange(bound, start);
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        const SortKey key = sortKey(records[i], i);
        keys[bounds[group(key)]++] = key;
    }
    auto from = keys.begin();
    for (const std::uint32_t end : bounds) {
        const auto to = keys.begin() + end;
        std::sort(from, to);
        from = to;
    }
    std::vector<std::uint32_t> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(), line);
    return order;
}
