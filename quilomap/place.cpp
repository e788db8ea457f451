#include "place.h"

#include "number.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double maxLatitude = 90;
constexpr double maxLongitude = 180;
constexpr double metresPerFoot = 0.3048;
// Elevation texts hold 13 characters: their values, in millimetres, fit 64 bits.
constexpr double maxElevationMetres = 1e14;

// The DLS number of a DLS byte, as quilodump writes it: the top bit cleared,
// and 0 for a value past the largest.
int dlsOf(pdb::Byte dls)
{
    constexpr pdb::Byte mask = 0x7F;
    const int value = dls & mask;
    return value > pdb::maxDls ? 0 : value;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

// The length of the number text.front() starts: a sign, digits with a '.'
// among or before them; 0 when there is none.
std::size_t numberLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    }
    return digits == 0 ? 0 : i;
}

// A coordinate in billionths of a degree, or an error message.
std::string readCoordinate(std::string_view text, bool positive, double max, std::string_view what, std::int64_t& value)
{
    const Number n = parse(text);
    if (!n.valid)
        return std::string(what) + " '" + std::string(text) + "' is not a number";
    if (n.value > max)
        return std::string(what) + " '" + std::string(text) + "' is past " + std::to_string(int(max)) + " degrees";
    const auto size = std::llround(n.value * nanodegreesPerDegree);
    value = positive ? size : -size;
    return {};
}

}  // namespace

std::optional<std::int64_t> elevationOf(std::string_view text)
{
    text = trimmed(text);
    const std::size_t length = numberLength(text);
    if (length == 0)
        return std::nullopt;
    const std::string_view unit = trimmed(text.substr(length));
    double factor = 1;
    if (equalsLower(unit, "ft") || equalsLower(unit, "feet"))
        factor = metresPerFoot;
    else if (!unit.empty() && !equalsLower(unit, "m"))
        return std::nullopt;
    // from_chars takes no plus sign.
    const std::string_view number = text.substr(text.front() == '+' ? 1 : 0, length - (text.front() == '+' ? 1 : 0));
    double metres = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), metres).ptr != number.data() + number.size())
        return std::nullopt;
    metres *= factor;
    if (!(std::fabs(metres) < maxElevationMetres))
        return std::nullopt;
    return std::llround(metres * millimetresPerMetre);
}

PlaceOrError placeOf(const pdb::LocationRecord& rec)
{
    PlaceOrError result;
    Place& p = result.place;
    p.name = pdb::fieldText(rec.name);
    p.gmt = pdb::fieldText(rec.gmt);
    p.elevationText = pdb::fieldText(rec.elev);
    p.elevation = elevationOf(p.elevationText);
    p.gmtDirection = rec.gmtew != 0 ? 'E' : 'W';
    p.dls = dlsOf(rec.dls);
    result.error = readCoordinate(pdb::fieldText(rec.lat), rec.latns != 0, maxLatitude, "the latitude", p.lat);
    if (result.error.empty())
        result.error = readCoordinate(pdb::fieldText(rec.lon), rec.lonew != 0, maxLongitude, "the longitude", p.lon);
    // The maps' longitudes run up to but not including 180: east and west of it are one line.
    if (p.lon == static_cast<std::int64_t>(maxLongitude) * nanodegreesPerDegree)
        p.lon = -p.lon;
    return result;
}
