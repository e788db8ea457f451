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

// Degrees in billionths, rounded to the nearest: the value is not negative.
std::int64_t nanodegreesOf(double degrees);
// The billionths of a degree of a degree-minute text as the database holds
// it, "D:M" or "D:M.F" (one to three digits of degrees, one or two of
// minutes, one to six of a fraction), read in integers; notDegreeMinutes for
// any other text. It is nanodegreesOf(parse(text).value) for each of them:
// the exact value is a whole number of sixtieths of a millionth of a minute,
// so it lies a sixth of a billionth or more from where rounding turns, and
// the number reader's double lies within a ten-thousandth of one of it.
constexpr std::int64_t notDegreeMinutes = -1;
std::int64_t degreeMinuteNanodegrees(std::string_view text);
