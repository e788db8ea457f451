// A second reader of GPX waypoints, for the tests and the fuzzer only: expat
// parses the file, and the waypoint rules are applied to whole strings. It
// writes the CSV lines quiloway should write for the same file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ReferenceResult {
    bool wellFormed = false;  // expat read the whole file without an error
    bool comparable = false;  // well-formed, and without a DOCTYPE (whose entities and defaults quiloway does not read)
    std::string csv;
    std::size_t skipped = 0;  // waypoints without a lat and a lon that are decimal numbers in range
};

ReferenceResult referenceWaypoints(std::string_view gpx, std::string_view gmt);
