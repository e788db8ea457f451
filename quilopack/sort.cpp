#include "sort.h"

#include "stages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

namespace {

// A name's first 14 bytes as numbers that compare as the bytes do (unsigned,
// first byte first), and the line it came from: 16 bytes, so that the keys
// swapped about in the sort take little room. The reader zero-fills each name
// after its text, so the bytes order as the text. Names that agree in these
// bytes are ordered by their last bytes afterwards (see orderByTails).
struct SortKey {
    std::uint64_t high;  // bytes 0 to 7
    std::uint64_t low;   // bytes 8 to 13, then lastLine less the line: of equal names the later line first
};
static_assert(sizeof(SortKey) == 16);
constexpr std::size_t nameSize = sizeof(pdb::LocationRecord::name);
static_assert(nameSize == 18);
static_assert(pdb::maxLocations <= 0x10000 && sizeof(pdb::RecordIndex) == 2);
constexpr std::uint64_t lastLine = 0xFFFF;
constexpr std::size_t keyBytes = 14;

// Without branches: which of two names comes first is as good as random, so
// a branch on it would be mispredicted half the time.
bool operator<(const SortKey& a, const SortKey& b)
{
    return (a.high < b.high) | ((a.high == b.high) & (a.low < b.low));
}

// The key's name bytes, without the line.
bool samePrefix(const SortKey& a, const SortKey& b) { return a.high == b.high && (a.low ^ b.low) <= lastLine; }

// Eight bytes from at as a big-endian number: one load, its bytes reversed on
// a little-endian machine (in steps the compiler makes one instruction of).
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
    return {.high = bigEndian(rec.name.data()),
            .low = (bigEndian(rec.name.data() + 8) & ~lastLine) | (lastLine - line)};
}

pdb::RecordIndex line(const SortKey& key) { return static_cast<pdb::RecordIndex>(lastLine - (key.low & lastLine)); }

// Byte i of the name in a key.
unsigned nameByte(const SortKey& key, std::size_t i)
{
    return static_cast<unsigned>((i < 8 ? key.high >> (56 - 8 * i) : key.low >> (56 - 8 * (i - 8))) & 0xFF);
}

// The number of leading name bytes all the keys share, found in one pass.
std::size_t sharedBytes(std::span<const SortKey> keys)
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (const auto& key : keys) {
        high |= key.high ^ keys.front().high;
        low |= key.low ^ keys.front().low;
    }
    low &= ~lastLine;
    if (high != 0)
        return static_cast<std::size_t>(std::countl_zero(high)) / 8;
    return low != 0 ? 8 + static_cast<std::size_t>(std::countl_zero(low)) / 8 : keyBytes;
}

// Below this many keys a comparison sort costs less than another pass.
constexpr std::size_t fewKeys = 32;

// A count or a position for each value of a byte.
using Buckets = FirstByteCounts;

// Where each bucket starts, after those before it.
Buckets starts(const Buckets& counts)
{
    Buckets at;
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < counts.size(); ++b) {
        at[b] = start;
        start += counts[b];
    }
    return at;
}

// Keys that a pass places through a scratch array rather than by swaps: the
// swaps each wait on a branch on the key's bucket, mispredicted about half
// the time, where copying out and back takes none. A larger set is placed
// in place, so the scratch stays small (256 KB) and in the cache.
constexpr std::size_t scratchKeys = 1 << 14;

void radixSort(std::span<SortKey> keys, std::size_t byte, std::span<SortKey> scratch);
// Sorts each bucket, of the given counts in turn, from the given byte on.
void sortBuckets(std::span<SortKey> keys, const Buckets& counts, std::size_t byte, std::span<SortKey> scratch);

// Places the keys into the buckets of their given byte, each key swapped
// straight into its own.
void placeInPlace(std::span<SortKey> keys, const Buckets& counts, std::size_t byte)
{
    // Where each bucket's next key goes, and where the bucket ends.
    Buckets next = starts(counts);
    Buckets end;
    std::copy(next.begin() + 1, next.end(), end.begin());
    end.back() = static_cast<std::uint32_t>(keys.size());
    for (std::size_t b = 0; b < counts.size(); ++b) {
        while (next[b] < end[b]) {
            const unsigned to = nameByte(keys[next[b]], byte);
            if (to == b)
                ++next[b];
            else
                std::swap(keys[next[b]], keys[next[to]++]);
        }
    }
}

// The same through scratch, which holds at least as many keys.
void placeThrough(std::span<SortKey> keys, const Buckets& counts, std::size_t byte, std::span<SortKey> scratch)
{
    Buckets next = starts(counts);
    for (const auto& key : keys)
        scratch[next[nameByte(key, byte)]++] = key;
    std::copy_n(scratch.begin(), keys.size(), keys.begin());
}

// Sorts keys whose names agree before the given byte. The bytes they all
// share are skipped; a pass then places them by the first byte that differs
// into buckets, and each bucket is sorted on from the next byte. The cost
// grows with the number of passes, at most one a byte, not with how many
// names share a prefix.
void radixSort(std::span<SortKey> keys, std::size_t byte, std::span<SortKey> scratch)
{
    if (keys.size() >= fewKeys)
        byte = std::max(byte, sharedBytes(keys));
    if (byte == keyBytes)
        return;  // ordered by the rest of their names in orderByTails
    if (keys.size() < fewKeys) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    Buckets counts{};
    for (const auto& key : keys)
        ++counts[nameByte(key, byte)];
    if (keys.size() <= scratch.size())
        placeThrough(keys, counts, byte, scratch);
    else
        placeInPlace(keys, counts, byte);
    sortBuckets(keys, counts, byte + 1, scratch);
}

void sortBuckets(std::span<SortKey> keys, const Buckets& counts, std::size_t byte, std::span<SortKey> scratch)
{
    for (std::size_t b = 0, from = 0; b < counts.size(); from += counts[b], ++b) {
        if (counts[b] > 1)
            radixSort(keys.subspan(from, counts[b]), byte, scratch);
    }
}

// Where keys agree in all their name bytes, the names may still differ after
// them: each such run, already in place, is ordered by the rest of the name
// and then by line. Rare in most files, and a pass over the keys to find.
void orderByTails(std::span<SortKey> keys, const std::vector<pdb::LocationRecord>& records)
{
    for (std::size_t from = 0, to = 0; from < keys.size(); from = to) {
        to = from + 1;
        while (to < keys.size() && samePrefix(keys[from], keys[to]))
            ++to;
        if (to - from == 1)
            continue;
        const auto run = keys.subspan(from, to - from);
        for (auto& key : run)
            key.high = bigEndian(records[line(key)].name.data() + nameSize - 8) << 8 * (keyBytes - (nameSize - 8));
        std::sort(run.begin(), run.end());
    }
}

}  // namespace

std::vector<pdb::RecordIndex> nameOrder(const std::vector<pdb::LocationRecord>& records,
                                        const FirstByteCounts& firstBytes)
{
    // The first pass places each key straight into the bucket of its first
    // byte as it is made, rather than swapping it there: the swaps each wait
    // on the one before.
    Buckets next = starts(firstBytes);
    const auto storage = std::make_unique_for_overwrite<SortKey[]>(records.size());
    const std::span keys(storage.get(), records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        keys[next[static_cast<pdb::Byte>(records[i].name[0])]++] = sortKey(records[i], i);
    const std::size_t scratchSize = std::min(records.size(), scratchKeys);
    const auto scratch = std::make_unique_for_overwrite<SortKey[]>(scratchSize);
    sortBuckets(keys, firstBytes, 1, std::span(scratch.get(), scratchSize));
    orderByTails(keys, records);
    std::vector<pdb::RecordIndex> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(), [](const SortKey& key) { return line(key); });
    return order;
}

bool storeRecords(std::istream& inFile, Reader& r)
{
    // The input's buffer is given back before the sort takes room of its own.
    const bool read = readLines(inFile, r);
    if (r.sortP) {
        stages::enter(stages::Stage::sort);
        r.order = nameOrder(r.records, r.firstBytes);
    }
    stages::enter(stages::Stage::other);
    return read;
}

std::vector<pdb::LocationRecord> recordsInOrder(const Reader& r)
{
    if (r.order.empty())
        return r.records;
    std::vector<pdb::LocationRecord> records;
    records.reserve(r.order.size());
    for (const pdb::RecordIndex i : r.order)
        records.push_back(r.records[i]);
    return records;
}
