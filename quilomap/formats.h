// The three map formats quilomap writes, and the choice between them.
#pragma once

#include "writers.h"

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

enum class Format { gpx, kml, geojson };

// The format of a name given with -f: "gpx", "kml" or "geojson".
std::optional<Format> formatNamed(std::string_view name);
// The format an output file's extension names (.gpx, .kml, .geojson or
// .json, either case); nothing for any other.
std::optional<Format> formatOfFile(std::string_view path);

// The places of a list, one a call.
NextPlace eachOf(std::span<const Place> places);

// Writes the places as a whole file of the format; creator names the program.
void writeMap(std::ostream& out, Format format, const NextPlace& next, std::string_view creator);
