// The project's own GPX element, which quilomap writes in a waypoint's
// extensions and quiloway reads back: what a GPX waypoint has no place for.
//   <quilo:place gmtOffset="5" gmtDirection="W" dls="4" elevation="17 m"/>
#pragma once

#include <string_view>

namespace gpxextension {

constexpr std::string_view namespaceUri = "http://quilo.example.org/xmlns/gpx/1";
constexpr std::string_view prefix = "quilo";
constexpr std::string_view element = "place";
// The attributes: the GMT offset as stored, its direction (E or W), the DLS
// number (one digit) and the elevation's text as stored.
constexpr std::string_view gmtOffset = "gmtOffset";
constexpr std::string_view gmtDirection = "gmtDirection";
constexpr std::string_view dls = "dls";
constexpr std::string_view elevation = "elevation";

}  // namespace gpxextension
