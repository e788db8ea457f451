// Reads the waypoints of a GPX file and writes one location CSV line for
// each: every wpt element that is a child of the root gpx element, whatever
// the layout of the markup. The name is the text of the waypoint's desc
// child, or, when that is missing or empty, of its name child.
#pragma once

#include "pdb.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>

// Longest elevation text kept, in characters: shorter than the record's field.
// The name and the coordinates keep as many as the record holds.
constexpr std::size_t maxGpxElevation = 10;

struct ScanResult {
    std::size_t written = 0;
    std::size_t skipped = 0;  // waypoints without a usable lat or lon, each reported
    bool unfinished = false;  // the input ended inside a waypoint or a construct, reported
    bool refused = false;     // an encoding that cannot be read, reported; nothing was written
    bool readFailed = false;  // the input stopped on a read error

    bool ok() const { return skipped == 0 && !unfinished && !refused && !readFailed; }
};

// Writes "name,lat,N/S,lon,E/W,elev,gmt" for each waypoint of gpx to csv;
// messages go to err. gmt is a usable triple (see zoneTripleFault), as the
// driver checks. The input is read in blocks of blockSize bytes.
ScanResult scanWaypoints(std::istream& gpx, std::ostream& csv, std::string_view gmt, std::ostream& err,
                         std::size_t blockSize = 1 << 18);
