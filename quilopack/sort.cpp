#include "sort.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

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

}  // namespace

void sortByName(std::vector<pdb::LocationRecord>& records)
{
    // Sorting small keys, then placing each record once, is faster than
    // moving 70-byte records around.
    std::vector<SortKey> keys;
    keys.reserve(records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        keys.push_back(sortKey(records[i], i));
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        // The lines trade places: of equal names, the later line comes first.
        return std::tie(a.head, a.middle, a.tail, b.line) < std::tie(b.head, b.middle, b.tail, a.line);
    });
    // Each record goes to its place in turn, following the cycles of the
    // order, so no second array of records is needed.
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        if (keys[i].line == i)
            continue;
        const pdb::LocationRecord held = records[i];
        std::uint32_t at = i;
        while (keys[at].line != i) {
            const std::uint32_t from = keys[at].line;
            records[at] = records[from];
            keys[at].line = at;
            at = from;
        }
        records[at] = held;
        keys[at].line = at;
    }
}
