// One place of a location record as a map shows it: the texts as stored and
// the numbers read from them.
#pragma once

#include "pdb.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Coordinates in billionths of a degree: nine decimals, enough that the
// degree-minute text of the value, six decimals of minutes, comes back the same.
constexpr std::int64_t nanodegreesPerDegree = 1'000'000'000;
constexpr std::int64_t millimetresPerMetre = 1000;

struct Place {
    // Texts in the handheld's character set, up to their terminating zero;
    // views into the record, which must outlive the place.
    std::string_view name;
    std::string_view gmt;
    std::string_view elevationText;
    std::int64_t lat = 0;                   // -90 to 90 degrees, north positive
    std::int64_t lon = 0;                   // -180 up to but not including 180 degrees, east positive
    std::optional<std::int64_t> elevation;  // millimetres, where the text gives metres or feet
    char gmtDirection = 'E';                // 'E' or 'W'
    int dls = 0;                            // 0 to pdb::maxDls
};

// The place of a record, or what is wrong with it: a coordinate that is not
// a number or lies past 90 or 180 degrees.
struct PlaceOrError {
    Place place;
    std::string error;  // empty when the place is good
};
PlaceOrError placeOf(const pdb::LocationRecord& rec);

// The elevation in millimetres from an elevation text: a number, signed or
// not, with a fraction or not, then "m", "ft" or "feet" (either case) or no
// unit (metres), white space around any of them; nothing for any other text.
std::optional<std::int64_t> elevationOf(std::string_view text);
