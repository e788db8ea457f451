// quiloway's GPX reader over arbitrary bytes, its CSV read back by
// quilopack's CSV reader: whatever it writes on a run that ends with status
// 0 (no waypoint skipped, nothing cut short) is taken without an error. The
// input's size picks the GMT triple from a few usable ones, so that the GPX
// corpus serves as it stands.

#include "csv_check.h"
#include "gpx/scanner.h"
#include "gpx/zonetriple.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array<std::string_view, 4> triples{"0,W,0", "5,W,4", "12:30,E,6", "10.25,E,0"};
    const std::string_view gmt = triples[size % triples.size()];
    if (!zoneTripleFault(gmt).empty())
        std::abort();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream csv;
    std::ostringstream err;
    const ScanResult result = scanWaypoints(in, csv, gmt, err, 1 + size % 64);
    if (!result.ok())
        return 0;
    const std::string errors = quilopackErrors(csv.str());
    if (!errors.empty()) {
        std::fprintf(stderr, "quiloway wrote:\n%s\nquilopack's reader:\n%s", csv.str().c_str(), errors.c_str());
        std::abort();
    }
    return 0;
}
