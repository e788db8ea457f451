// One place of a location record as a map shows it: the texts as stored and
// the numbers read from them.
#pragma once

#include "elevation.h"
#include "pdb.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Coordinates in billionths of a degree: nine decimals, enough that the
// degree-minute text of the value, six decimals of minutes, comes back the same.
constexpr std::int64_t nanodegreesPerDegree = 1'000'000'000;

struct Place {
    // The record the place is read from, which must outlive it; its texts
    // are in the handheld's character set.
    const pdb::LocationRecord* record = nullptr;
    std::string_view name() const { return pdb::fieldText(record->name); }
    std::string_view gmt() const { return pdb::fieldText(record->gmt); }
    std::string_view elevationText() const { return pdb::fieldText(record->elev); }

    std::int64_t lat = 0;                   // -90 to 90 degrees, north positive
    std::int64_t lon = 0;                   // -180 up to but not including 180 degrees, east positive
    std::optional<std::int64_t> elevation;  // millimetres, where the text gives metres or feet
    char gmtDirection = 'E';                // 'E' or 'W'
    int dls = 0;                            // 0 to pdb::maxDls
};

// The place of a record; nothing when a coordinate is not a number or lies
// past 90 or 180 degrees.
std::optional<Place> placeOf(const pdb::LocationRecord& rec);
// What is wrong with a record placeOf gives no place for; empty for a good one.
std::string placeError(const pdb::LocationRecord& rec);
