#include "sort.h"

#include "pagebuffer.h"
#include "stages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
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

// How many keys hold each value of a byte, and the values between which all
// of them lie: the passes over the buckets take only those, mostly letters.
struct Histogram {
    Buckets counts{};
    std::size_t low = 0;
    std::size_t high = 0;  // past the last
};

// The histogram of given counts, its value range found from them.
Histogram histogram(const Buckets& counts)
{
    Histogram h{.counts = counts, .low = 0, .high = counts.size()};
    while (h.low < h.high && counts[h.low] == 0)
        ++h.low;
    while (h.high > h.low && counts[h.high - 1] == 0)
        --h.high;
    return h;
}

// Where each bucket starts, after those before it.
Buckets starts(const Histogram& h)
{
    Buckets at;
    std::uint32_t start = 0;
    for (std::size_t b = h.low; b < h.high; ++b) {
        at[b] = start;
        start += h.counts[b];
    }
    return at;
}

// Where keys agree in all their name bytes, the names may still differ after
// them: each such run among the given keys, already in place, is ordered by
// the rest of the name and then by line. Rare in most files.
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

// Keys that a pass places through a scratch array rather than by swaps: the
// swaps each wait on a branch on the key's bucket, mispredicted about half
// the time, where copying out and back takes none. A larger set is placed
// in place, so the scratch stays small (256 KB) and in the cache.
constexpr std::size_t scratchKeys = 1 << 14;

// What every pass works with: room to place keys through, and the records
// for the names' last bytes.
struct Work {
    std::span<SortKey> scratch;
    const std::vector<pdb::LocationRecord>& records;
};

void radixSort(std::span<SortKey> keys, std::size_t byte, const Work& work);
// Sorts each bucket of the histogram in turn, from the given byte on.
void sortBuckets(std::span<SortKey> keys, const Histogram& h, std::size_t byte, const Work& work);

// Places the keys into the buckets of their given byte, each key swapped
// straight into its own.
void placeInPlace(std::span<SortKey> keys, const Histogram& h, std::size_t byte)
{
    // Where each bucket's next key goes, and where the bucket ends.
    Buckets next = starts(h);
    Buckets end;
    for (std::size_t b = h.low; b < h.high; ++b)
        end[b] = next[b] + h.counts[b];
    for (std::size_t b = h.low; b < h.high; ++b) {
        while (next[b] < end[b]) {
            const unsigned to = nameByte(keys[next[b]], byte);
            if (to == b)
                ++next[b];
            else
                std::swap(keys[next[b]], keys[next[to]++]);
        }
    }
}

// The same through scratch, which holds at least as many keys. The keys'
// two halves are placed side by side, each from positions of its own, so
// that keys of the same bucket in a row wait on two counters, not one.
void placeThrough(std::span<SortKey> keys, const Histogram& h, const Buckets& firstHalf, std::size_t byte,
                  std::span<SortKey> scratch)
{
    Buckets next = starts(h);
    Buckets second;
    for (std::size_t b = h.low; b < h.high; ++b)
        second[b] = next[b] + firstHalf[b];
    const std::size_t half = keys.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
        const SortKey a = keys[i];
        const SortKey b = keys[half + i];
        scratch[next[nameByte(a, byte)]++] = a;
        scratch[second[nameByte(b, byte)]++] = b;
    }
    if (keys.size() % 2 != 0)
        scratch[second[nameByte(keys.back(), byte)]++] = keys.back();
    std::copy_n(scratch.begin(), keys.size(), keys.begin());
}

// Sorts keys whose names agree before the given byte. The bytes they all
// share are skipped; a pass then places them by the first byte that differs
// into buckets, and each bucket is sorted on from the next byte. The cost
// grows with the number of passes, at most one a byte, not with how many
// names share a prefix.
void radixSort(std::span<SortKey> keys, std::size_t byte, const Work& work)
{
    if (keys.size() >= fewKeys)
        byte = std::max(byte, sharedBytes(keys));
    if (byte == keyBytes)
        return orderByTails(keys, work.records);
    if (keys.size() < fewKeys) {
        std::sort(keys.begin(), keys.end());
        return orderByTails(keys, work.records);
    }
    // Counted by halves, so that keys of the same bucket in a row wait on
    // two counters, not one; placeThrough places the halves so too.
    const std::size_t half = keys.size() / 2;
    Buckets firstHalf{};
    Histogram h{.low = 0xFF, .high = 0};
    const auto count = [&](Buckets& counts, const SortKey& key) {
        const unsigned b = nameByte(key, byte);
        ++counts[b];
        h.low = std::min<std::size_t>(h.low, b);
        h.high = std::max<std::size_t>(h.high, b + 1);
    };
    for (std::size_t i = 0; i < half; ++i) {
        count(firstHalf, keys[i]);
        count(h.counts, keys[half + i]);
    }
    if (keys.size() % 2 != 0)
        count(h.counts, keys.back());
    for (std::size_t b = h.low; b < h.high; ++b)
        h.counts[b] += firstHalf[b];
    if (keys.size() <= work.scratch.size())
        placeThrough(keys, h, firstHalf, byte, work.scratch);
    else
        placeInPlace(keys, h, byte);
    sortBuckets(keys, h, byte + 1, work);
}

void sortBuckets(std::span<SortKey> keys, const Histogram& h, std::size_t byte, const Work& work)
{
    for (std::size_t b = h.low, from = 0; b < h.high; from += h.counts[b], ++b) {
        if (h.counts[b] > 1)
            radixSort(keys.subspan(from, h.counts[b]), byte, work);
    }
}

}  // namespace

std::vector<pdb::RecordIndex> nameOrder(const std::vector<pdb::LocationRecord>& records,
                                        const FirstByteCounts& firstBytes)
{
    // The first pass places each key straight into the bucket of its first
    // byte as it is made, rather than swapping it there: the swaps each wait
    // on the one before.
    const Histogram first = histogram(firstBytes);
    Buckets next = starts(first);
    // All three arrays are paged in at once (see prefault): the keys and the
    // order whole, the scratch as far as the largest bucket reaches.
    const auto storage = std::make_unique_for_overwrite<SortKey[]>(records.size());
    const std::span keys(storage.get(), records.size());
    prefault(keys.data(), keys.size_bytes());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        keys[next[static_cast<pdb::Byte>(records[i].name[0])]++] = sortKey(records[i], i);
    const std::size_t scratchSize = std::min(records.size(), scratchKeys);
    const auto scratch = std::make_unique_for_overwrite<SortKey[]>(scratchSize);
    prefault(scratch.get(),
             std::min<std::size_t>(scratchSize, *std::ranges::max_element(first.counts)) * sizeof(SortKey));
    sortBuckets(keys, first, 1, {.scratch = std::span(scratch.get(), scratchSize), .records = records});
    std::vector<pdb::RecordIndex> order;
    order.reserve(keys.size());
    prefault(order.data(), keys.size() * sizeof(pdb::RecordIndex));
    std::ranges::transform(keys, std::back_inserter(order), [](const SortKey& key) { return line(key); });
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
