// quiloway's GPX scanner over arbitrary bytes.
#include "scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream gpx(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream csv;
    std::ostringstream err;
    const ScanResult result = scanWaypoints(gpx, csv, "0,W,0", err);

    // One whole line per waypoint written, one message line per waypoint skipped.
    const std::string lines = csv.str();
    const std::string messages = err.str();
    if (result.readFailed || static_cast<std::size_t>(std::ranges::count(lines, '\n')) != result.written ||
        (!lines.empty() && lines.back() != '\n') ||
        static_cast<std::size_t>(std::ranges::count(messages, '\n')) != result.skipped)
        std::abort();
    return 0;
}
