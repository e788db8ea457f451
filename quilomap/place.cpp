#include "place.h"

#include "number.h"

namespace {

constexpr double maxLatitude = 90;
constexpr double maxLongitude = 180;

// The DLS number of a DLS byte, as quilodump writes it: the top bit cleared,
// and 0 for a value past the largest.
int dlsOf(pdb::Byte dls)
{
    constexpr pdb::Byte mask = 0x7F;
    const int value = dls & mask;
    return value > pdb::maxDls ? 0 : value;
}

enum class Check { good, notANumber, pastRange };

// A coordinate in billionths of a degree, from its field's text.
Check readCoordinate(std::string_view text, bool positive, double max, std::int64_t& value)
{
    const Number n = parse(text);
    if (!n.valid)
        return Check::notANumber;
    if (n.value > max)
        return Check::pastRange;
    // Rounded to the nearest: the value is not negative.
    const auto size = static_cast<std::int64_t>(n.value * nanodegreesPerDegree + 0.5);
    value = positive ? size : -size;
    return Check::good;
}

std::string message(Check check, std::string_view what, std::string_view text, double max)
{
    const std::string quoted = std::string(what) + " '" + std::string(text) + "'";
    if (check == Check::notANumber)
        return quoted + " is not a number";
    return quoted + " is past " + std::to_string(static_cast<int>(max)) + " degrees";
}

}  // namespace

std::optional<Place> placeOf(const pdb::LocationRecord& rec)
{
    Place p;
    if (readCoordinate(pdb::fieldText(rec.lat), rec.latns != 0, maxLatitude, p.lat) != Check::good ||
        readCoordinate(pdb::fieldText(rec.lon), rec.lonew != 0, maxLongitude, p.lon) != Check::good)
        return std::nullopt;
    // The maps' longitudes run up to but not including 180: east and west of it are one line.
    if (p.lon == static_cast<std::int64_t>(maxLongitude) * nanodegreesPerDegree)
        p.lon = -p.lon;
    p.record = &rec;
    p.elevation = elevationOf(p.elevationText());
    p.gmtDirection = rec.gmtew != 0 ? 'E' : 'W';
    p.dls = dlsOf(rec.dls);
    return p;
}

std::string placeError(const pdb::LocationRecord& rec)
{
    std::int64_t unused = 0;
    const std::string_view lat = pdb::fieldText(rec.lat);
    if (const Check c = readCoordinate(lat, true, maxLatitude, unused); c != Check::good)
        return message(c, "the latitude", lat, maxLatitude);
    const std::string_view lon = pdb::fieldText(rec.lon);
    if (const Check c = readCoordinate(lon, true, maxLongitude, unused); c != Check::good)
        return message(c, "the longitude", lon, maxLongitude);
    return {};
}
