#include "place.h"

#include "charset.h"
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

// A coordinate in billionths of a degree, from its field: the common plain
// decimal and degree-minute texts in integers, any other by the shared number
// reader, each giving what the number reader's value gives.
Check readCoordinate(const CoordinateField& field, bool positive, double max, std::int64_t& value)
{
    const std::string_view text = pdb::fieldText(field);
    constexpr std::int64_t nanodegreesPerMicrodegree = 1000;
    std::int64_t size = notDegreeMinutes;
    if (const std::uint32_t micro = microdegrees(field.data(), text.size()); micro != noMicrodegrees)
        size = micro * nanodegreesPerMicrodegree;
    else
        size = degreeMinuteNanodegrees(text);
    if (size == notDegreeMinutes) {
        const Number n = parse(text);
        if (!n.valid)
            return Check::notANumber;
        if (n.value > max)
            return Check::pastRange;
        size = nanodegreesOf(n.value);
    } else if (size > static_cast<std::int64_t>(max) * nanodegreesPerDegree) {
        return Check::pastRange;
    }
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

std::int64_t nanodegreesOf(double degrees) { return static_cast<std::int64_t>(degrees * nanodegreesPerDegree + 0.5); }

std::int64_t degreeMinuteNanodegrees(std::string_view text)
{
    constexpr std::size_t maxDegreeDigits = 3;
    constexpr std::size_t maxMinuteDigits = 2;
    constexpr std::size_t maxFractionDigits = 6;
    std::size_t i = 0;
    const auto digits = [&](std::size_t most, std::int64_t& value) {
        const std::size_t first = i;
        for (; i < text.size() && i - first < most && charset::isDigit(text[i]); ++i)
            value = value * 10 + (text[i] - '0');
        return i - first;
    };
    std::int64_t degrees = 0;
    std::int64_t minutes = 0;  // in millionths
    if (digits(maxDegreeDigits, degrees) == 0 || i == text.size() || text[i++] != ':' ||
        digits(maxMinuteDigits, minutes) == 0)
        return notDegreeMinutes;
    std::size_t places = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        places = digits(maxFractionDigits, minutes);
        if (places == 0)
            return notDegreeMinutes;
    }
    if (i != text.size())
        return notDegreeMinutes;
    for (; places < maxFractionDigits; ++places)
        minutes *= 10;
    // A millionth of a minute is 50/3 billionths of a degree: m of them
    // rounded to the nearest are 50 m / 3 + 1/2, or (100 m + 3) / 6, cut down.
    return degrees * nanodegreesPerDegree + (100 * minutes + 3) / 6;
}

std::optional<Place> placeOf(const pdb::LocationRecord& rec)
{
    Place p;
    if (readCoordinate(rec.lat, rec.latns != 0, maxLatitude, p.lat) != Check::good ||
        readCoordinate(rec.lon, rec.lonew != 0, maxLongitude, p.lon) != Check::good)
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
    if (const Check c = readCoordinate(rec.lat, true, maxLatitude, unused); c != Check::good)
        return message(c, "the latitude", pdb::fieldText(rec.lat), maxLatitude);
    if (const Check c = readCoordinate(rec.lon, true, maxLongitude, unused); c != Check::good)
        return message(c, "the longitude", pdb::fieldText(rec.lon), maxLongitude);
    return {};
}
