// Reads a GPX file as plain lines and writes one location CSV line for every
// waypoint. Each waypoint opens on a line holding "<wpt " with its lat and lon
// attributes, and each child element stands on a line of its own up to the
// line holding "</wpt>". The desc element becomes the location name.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>

// Longest text kept of each waypoint value.
constexpr std::size_t maxDesc = 17;
constexpr std::size_t maxCoordinate = 13;
constexpr std::size_t maxElevation = 10;

struct ScanResult {
    std::size_t written = 0;
    std::size_t skipped = 0;  // waypoints without a usable lat or lon, each reported
    bool readFailed = false;  // the input stopped on a read error
};

// Writes "desc,lat,N/S,lon,E/W,elev,gmt" for each waypoint of gpx to csv.
ScanResult scanWaypoints(std::istream& gpx, std::ostream& csv, std::string_view gmt, std::ostream& err);
