#include "sort.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace {

// A name as numbers that compare as its bytes do (unsigned, first byte
// first), and the line it came from. The reader zero-fills each name after
// its text, so the whole field orders as the text.
struct SortKey {
    std::uint64_t head = 0;    // bytes 0 to 7
    std::uint64_t middle = 0;  // bytes 8 to 15
    std::uint16_t tail = 0;    // bytes 16 and 17
    std::uint32_t line = 0;
};
static_assert(sizeof(pdb::LocationRecord::name) == 18);

SortKey sortKey(const pdb::LocationRecord& rec, std::uint32_t line)
{
    const auto byte = [&](std::size_t i) { return static_cast<pdb::Byte>(rec.name[i]); };
    SortKey key;
    for (std::size_t i = 0; i < 8; ++i) {
        key.head = key.head << 8 | byte(i);
        key.middle = key.middle << 8 | byte(8 + i);
    }
    key.tail = static_cast<std::uint16_t>(byte(16) << 8 | byte(17));
    key.line = line;
    return key;
}

// The first two bytes of a name, the group its key is placed in.
constexpr std::size_t groups = 1 << 16;
std::size_t group(const pdb::LocationRecord& rec)
{
    return static_cast<std::size_t>(static_cast<pdb::Byte>(rec.name[0]) << 8 | static_cast<pdb::Byte>(rec.name[1]));
}

// Orders keys by name; of equal names the later line comes first.
void sortKeys(std::vector<SortKey>::iterator from, std::vector<SortKey>::iterator to)
{
    std::sort(from, to, [](const SortKey& a, const SortKey& b) {
        return std::tie(a.head, a.middle, a.tail, b.line) < std::tie(b.head, b.middle, b.tail, a.line);
    });
}

// Below this many records the keys are sorted in one group: counting the
// groups costs more than it saves.
constexpr std::size_t fewRecords = 4096;

// The lines in name order, equal names newest line first. A counting pass
// places each key in the group of its first two bytes, reading the records
// once in turn; each group is then sorted on whole names, so a comparison
// costs the same however long a prefix the names share.
std::vector<std::uint32_t> nameOrder(const std::vector<pdb::LocationRecord>& records)
{
    std::vector<SortKey> keys(records.size());
    if (records.size() < fewRecords) {
        for (std::uint32_t i = 0; i < records.size(); ++i)
            keys[i] = sortKey(records[i], i);
        sortKeys(keys.begin(), keys.end());
    } else {
        // The size of each group, then where it starts, then, once its keys
        // are placed, where it ends.
        std::vector<std::uint32_t> bounds(groups);
        for (const auto& rec : records)
            ++bounds[group(rec)];
        std::uint32_t start = 0;
        for (auto& bound : bounds)
            start += std::exchange(bound, start);
        for (std::uint32_t i = 0; i < records.size(); ++i)
            keys[bounds[group(records[i])]++] = sortKey(records[i], i);
        auto from = keys.begin();
        for (const std::uint32_t end : bounds) {
            const auto to = keys.begin() + end;
            sortKeys(from, to);
            from = to;
        }
    }
    std::vector<std::uint32_t> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(), [](const SortKey& key) { return key.line; });
    return order;
}

}  // namespace

void sortByName(std::vector<pdb::LocationRecord>& records)
{
    // The order is small enough to stay in the cache while the records move.
    std::vector<std::uint32_t> order = nameOrder(records);
    // Record order[i] goes to place i. Each record is moved once, following
    // the cycles of the order, so no second array of records is needed.
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == i)
            continue;
        const pdb::LocationRecord held = records[i];
        std::uint32_t at = i;
        while (order[at] != i) {
            const std::uint32_t from = order[at];
            records[at] = records[from];
            order[at] = at;
            at = from;
        }
        records[at] = held;
        order[at] = at;
    }
}
