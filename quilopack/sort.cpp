#include "sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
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

// Eight bytes from at as a big-endian number: one load, its bytes reversed
// on a little-endian machine (in three steps the compiler makes one
// instruction of).
std::uint64_t bigEndian(const char* at)
{
    std::uint64_t n;
    std::memcpy(&n, at, sizeof n);
    if constexpr (std::endian::native == std::endian::little) {
        n = (n & 0x00000000FFFFFFFFU) << 32 | (n & 0xFFFFFFFF00000000U) >> 32;
        n = (n & 0x0000FFFF0000FFFFU) << 16 | (n & 0xFFFF0000FFFF0000U) >> 16;
        n = (n & 0x00FF00FF00FF00FFU) << 8 | (n & 0xFF00FF00FF00FF00U) >> 8;
    }
    return n;
}

SortKey sortKey(const pdb::LocationRecord& rec, std::uint32_t line)
{
    return {bigEndian(rec.name.data()), bigEndian(rec.name.data() + 8),
            static_cast<std::uint32_t>(static_cast<pdb::Byte>(rec.name[16])) << 16 | (lastLine - line)};
}

std::uint32_t line(const SortKey& key) { return lastLine - (key.tail & lastLine); }

// Byte i of the name in a key.
constexpr std::size_t nameBytes = 17;
unsigned nameByte(const SortKey& key, std::size_t i)
{
    if (i < 8)
        return static_cast<unsigned>(key.head >> (56 - 8 * i) & 0xFF);
    if (i < 16)
        return static_cast<unsigned>(key.middle >> (56 - 8 * (i - 8)) & 0xFF);
    return key.tail >> 16;
}

// Below this many keys a comparison sort costs less than another pass.
constexpr std::size_t fewKeys = 32;

// The number of leading name bytes all the keys share, found in one pass.
std::size_t sharedBytes(std::span<const SortKey> keys)
{
    std::uint64_t head = 0;
    std::uint64_t middle = 0;
    std::uint32_t tail = 0;
    for (const auto& key : keys) {
        head |= key.head ^ keys.front().head;
        middle |= key.middle ^ keys.front().middle;
        tail |= key.tail ^ keys.front().tail;
    }
    if (head != 0)
        return static_cast<std::size_t>(std::countl_zero(head)) / 8;
    if (middle != 0)
        return 8 + static_cast<std::size_t>(std::countl_zero(middle)) / 8;
    return tail >> 16 != 0 ? 16 : nameBytes;
}

// Sorts keys whose names agree before the given byte. The bytes they all
// share are skipped; a pass then places them by the first byte that differs
// into buckets, in place, each key swapped straight into its own, and each
// bucket is sorted on from the next byte. The cost grows with the number of
// passes, at most one a byte, not with how many names share a prefix.
void radixSort(std::span<SortKey> keys, std::size_t byte)
{
    if (keys.size() >= fewKeys)
        byte = std::max(byte, sharedBytes(keys));
    if (keys.size() < fewKeys || byte == nameBytes) {
        std::sort(keys.begin(), keys.end());  // few keys, or equal names by line
        return;
    }
    std::array<std::uint32_t, 256> counts{};
    for (const auto& key : keys)
        ++counts[nameByte(key, byte)];
    // Where each bucket's next key goes, and where the bucket ends.
    std::array<std::uint32_t, 256> next;
    std::array<std::uint32_t, 256> end;
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < counts.size(); ++b) {
        next[b] = start;
        start += counts[b];
        end[b] = start;
    }
    for (std::size_t b = 0; b < counts.size(); ++b) {
        while (next[b] < end[b]) {
            const unsigned to = nameByte(keys[next[b]], byte);
            if (to == b)
                ++next[b];
            else
                std::swap(keys[next[b]], keys[next[to]++]);
        }
    }
    for (std::size_t b = 0, from = 0; b < counts.size(); from += counts[b], ++b) {
        if (counts[b] > 1)
            radixSort(keys.subspan(from, counts[b]), byte + 1);
    }
}

}  // namespace

std::vector<std::uint32_t> nameOrder(const std::vector<pdb::LocationRecord>& records)
{
    std::vector<SortKey> keys;
    keys.reserve(records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        keys.push_back(sortKey(records[i], i));
    radixSort(keys, 0);
    std::vector<std::uint32_t> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(), line);
    return order;
}
