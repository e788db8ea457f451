// quilomap's own element in a waypoint's extensions (see gpxextension.h):
// the GMT offset, its direction and the DLS number, which the waypoint takes
// in place of the run's triple, and the elevation's text as stored.
#pragma once

#include "gpxextension.h"
#include "pdb.h"
#include "xml/attributes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The attribute names in the order takeExtension() takes their values.
constexpr std::array<std::string_view, 4> extensionAttributes{gpxextension::gmtOffset, gpxextension::gmtDirection,
                                                              gpxextension::dls, gpxextension::elevation};

struct PlaceExtension {
    // The longest triple: "offset,E,6"; and the most bytes of an elevation
    // text, 4 a UTF-8 character.
    static constexpr std::size_t maxTriple = pdb::maxGmt + 4;
    static constexpr std::size_t maxElevationBytes = 4 * pdb::maxElevation;

    bool given = false;
    // Held in arrays of their own, not strings: a waypoint of a map takes
    // them, and building strings cost more than reading the whole element.
    std::array<char, maxTriple> tripleBytes{};  // the CSV line's last three fields, "5,W,4"
    std::size_t tripleSize = 0;
    std::array<char, maxElevationBytes> elevationBytes{};  // the elevation's text as stored
    std::size_t elevationSize = 0;

    std::string_view triple() const { return {tripleBytes.data(), tripleSize}; }
    std::string_view elevation() const { return {elevationBytes.data(), elevationSize}; }
};

// The extension of the values of extensionAttributes, in their order; not
// given when a value is missing or would make a line quilopack refuses (an
// offset that is not a number, a direction other than E or W, a DLS number
// past pdb::maxDls, a comma or a control byte, text longer than its field).
PlaceExtension takeExtension(std::span<const xml::AttributeValue> values);

// Whether the line takes the elevation text as stored: when the ele element's
// text (nothing without one) gives the same metres as that text, as quilomap
// reckons metres from it, so that nobody has changed the elevation since.
bool keepsStoredElevation(const PlaceExtension& extension, std::optional<std::string_view> ele);
