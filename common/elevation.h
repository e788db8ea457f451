// Metres from an elevation text as the handheld keeps it ("17 m", "57 ft",
// "1234.5"), which quilomap writes on a map and quiloway compares a map's
// elevation against.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

constexpr std::int64_t millimetresPerMetre = 1000;

// The elevation in millimetres from an elevation text: a number, signed or
// not, with a fraction or not, then "m", "ft" or "feet" (either case) or no
// unit (metres), white space around any of them; nothing for any other text.
std::optional<std::int64_t> elevationOf(std::string_view text);
