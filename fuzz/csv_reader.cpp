// quilopack's CSV reader over arbitrary bytes. The first byte holds the
// switches (bit 0 sorts, bit 1 converts); the rest is the CSV file.
#include "reader.h"
#include "sort.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <streambuf>

namespace {

// The input bytes read in place, without a copy.
class Bytes : public std::streambuf {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));  // only ever read
        setg(begin, begin, begin + size);
    }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every text field keeps its terminating zero, so the database never holds an unterminated string.
template <std::size_t N>
bool terminated(const std::array<char, N>& field)
{
    return field[N - 1] == '\0';
}

bool nameLess(const pdb::LocationRecord& a, const pdb::LocationRecord& b)
{
    return pdb::fieldText(a.name) < pdb::fieldText(b.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::ostringstream reports;
    Reader reader(reports);
    reader.sortP = (data[0] & 1) != 0;
    reader.decP = (data[0] & 2) != 0;
    Bytes bytes(data + 1, size - 1);
    std::istream csv(&bytes);
    check(storeRecords(csv, reader));

    check(reader.numberRecords == pdb::leadingRecords + reader.records.size());
    for (const auto& rec : reader.records) {
        check(terminated(rec.name) && terminated(rec.lat) && terminated(rec.lon) && terminated(rec.elev) &&
              terminated(rec.gmt));
        check(rec.latns <= 1 && rec.lonew <= 1 && rec.gmtew <= 1 && rec.dls <= pdb::maxDls);
    }
    if (reader.sortP) {
        check(reader.order.size() == reader.records.size());
        const auto sorted = recordsInOrder(reader);
        check(std::is_sorted(sorted.begin(), sorted.end(), nameLess));
    }
    return 0;
}
