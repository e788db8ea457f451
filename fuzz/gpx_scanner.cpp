// quiloway's GPX reader over arbitrary bytes, held against expat: on every
// input that expat reads as well-formed XML, both find the same waypoints
// with the same fields. Every input also gives the same read in small blocks
// as in one.

#include "gpx/scanner.h"
#include "gpx_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string gpx(reinterpret_cast<const char*>(data), size);
    std::istringstream in(gpx);
    std::ostringstream csv;
    std::ostringstream err;
    // Small blocks, their size varying with the input's, so that tags, texts
    // and references straddle block ends.
    const ScanResult result = scanWaypoints(in, csv, "0,W,0", err, 1 + size % 64);

    // Read in one block, where the fast path takes whole waypoints, every
    // input gives the same, well-formed or not.
    std::istringstream wholeIn(gpx);
    std::ostringstream wholeCsv;
    std::ostringstream wholeErr;
    const ScanResult whole = scanWaypoints(wholeIn, wholeCsv, "0,W,0", wholeErr);
    if (wholeCsv.str() != csv.str() || wholeErr.str() != err.str() || whole.written != result.written ||
        whole.skipped != result.skipped || whole.unfinished != result.unfinished || whole.refused != result.refused) {
        std::fprintf(stderr, "small blocks:\n%s%s\none block:\n%s%s\n", csv.str().c_str(), err.str().c_str(),
                     wholeCsv.str().c_str(), wholeErr.str().c_str());
        std::abort();
    }

    // One whole line per waypoint written; a message for every problem.
    const std::string lines = csv.str();
    const std::string messages = err.str();
    const auto lineCount = static_cast<std::size_t>(std::ranges::count(lines, '\n'));
    if (result.readFailed || lineCount != result.written || (!lines.empty() && lines.back() != '\n') ||
        (result.refused && !lines.empty()) || (!result.ok() && messages.empty()) ||
        static_cast<std::size_t>(std::ranges::count(messages, '\n')) < result.skipped)
        std::abort();

    if (result.refused)
        return 0;
    const ReferenceResult reference = referenceWaypoints(gpx, "0,W,0");
    if (!reference.comparable)
        return 0;
    if (lines != reference.csv || result.skipped != reference.skipped || result.unfinished) {
        std::fprintf(stderr, "quiloway:\n%s%s\nexpat:\n%s(%zu skipped)\n", lines.c_str(), messages.c_str(),
                     reference.csv.c_str(), reference.skipped);
        std::abort();
    }
    return 0;
}
