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
// zero and is left out. Words of 32 bits keep a key at 20 bytes.
struct SortKey {
    // Bytes 0 to 15, four to a word, then byte 16 and lastLine less the line:
    // of equal names the later line first.
    std::array<std::uint32_t, 5> words;
};
static_assert(sizeof(SortKey) == 20);
static_assert(sizeof(pdb::LocationRecord::name) == 18);
static_assert(pdb::maxLocations <= 0x10000 && sizeof(pdb::RecordIndex) == 2);
constexpr std::uint32_t lastLine = 0xFFFF;
constexpr std::size_t nameBytes = 17;
constexpr std::size_t tailWord = 4;

// Without branches: which of two names comes first is as good as random, so
// a branch on it would be mispredicted half the time.
bool operator<(const SortKey& a, const SortKey& b)
{
    bool less = false;
    bool equal = true;
    for (std::size_t w = 0; w < a.words.size(); ++w) {
        less |= equal & (a.words[w] < b.words[w]);
        equal &= a.words[w] == b.words[w];
    }
    return less;
}

// Four bytes from at as a big-endian number: one load, its bytes reversed on
// a little-endian machine (in steps the compiler makes one instruction of).
std::uint32_t bigEndian(const char* at)
{
    std::uint32_t n;
    std::memcpy(&n, at, sizeof n);
    if constexpr (std::endian::native == std::endian::little) {
        n = (n & 0x0000FFFFU) << 16 | (n & 0xFFFF0000U) >> 16;
        n = (n & 0x00FF00FFU) << 8 | (n & 0xFF00FF00U) >> 8;
    }
    return n;
}

SortKey sortKey(const pdb::LocationRecord& rec, std::uint32_t line)
{
    SortKey key;
    for (std::size_t w = 0; w < tailWord; ++w)
        key.words[w] = bigEndian(rec.name.data() + 4 * w);
    key.words[tailWord] = std::uint32_t{static_cast<pdb::Byte>(rec.name[16])} << 16 | (lastLine - line);
    return key;
}

pdb::RecordIndex line(const SortKey& key)
{
    return static_cast<pdb::RecordIndex>(lastLine - (key.words[tailWord] & lastLine));
}

// Byte i of the name in a key.
unsigned nameByte(const SortKey& key, std::size_t i)
{
    const std::size_t shift = i < 4 * tailWord ? 24 - 8 * (i % 4) : 16;
    return key.words[i / 4] >> shift & 0xFF;
}

// The number of leading name bytes all the keys share, found in one pass.
std::size_t sharedBytes(std::span<const SortKey> keys)
{
    std::array<std::uint32_t, 5> differ{};
    for (const auto& key : keys) {
        for (std::size_t w = 0; w < differ.size(); ++w)
            differ[w] |= key.words[w] ^ keys.front().words[w];
    }
    for (std::size_t w = 0; w < tailWord; ++w) {
        if (differ[w] != 0)
            return 4 * w + static_cast<std::size_t>(std::countl_zero(differ[w])) / 8;
    }
    return differ[tailWord] >> 16 != 0 ? 4 * tailWord : nameBytes;
}

// Below this many keys a comparison sort costs less than another pass.
constexpr std::size_t fewKeys = 32;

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

std::vector<pdb::RecordIndex> nameOrder(const std::vector<pdb::LocationRecord>& records)
{
    std::vector<SortKey> keys;
    keys.reserve(records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        keys.push_back(sortKey(records[i], i));
    radixSort(keys, 0);
    std::vector<pdb::RecordIndex> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(), [](const SortKey& key) { return line(key); });
    return order;
}
