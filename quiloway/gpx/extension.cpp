/*
 * Turns the attribute values of one element into a PlaceExtension, or one with given false if any
 * check fails; nothing is repaired or cut to fit. Scanner calls takeExtension() at the element's
 * start tag, and closeWaypoint() later asks keepsStoredElevation() which elevation text to write.
 */
#include "extension.h"

#include "charset.h"
#include "elevation.h"
#include "fieldtext.h"
#include "number.h"

#include <algorithm>
#include <array>

namespace {

// A value read whole, closed and not cut short.
std::optional<std::string_view> wholeValue(const xml::AttributeValue& value)
{
    if (!value.present || !value.closed || value.moreText)
        return std::nullopt;
    return value.text();
}

// Text a CSV field carries as it stands, of at most maxChars characters.
bool fitsField(std::string_view text, std::size_t maxChars)
{
    const auto characters = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !charset::isContinuation(c); }));
    // Continuation bytes count as no character, so a stray run of them would pass the first test;
    // the byte limit stops it overrunning elevationBytes.
    return characters <= maxChars && text.size() <= 4 * maxChars && std::none_of(text.begin(), text.end(), [](char c) {
               // isLeftOut() lets white space such as tab and newline through, so the second test
               // refuses it: a newline would split the CSV line.
               return isLeftOut(c) || static_cast<unsigned char>(c) < 0x20;
           });
}

}  // namespace

PlaceExtension takeExtension(std::span<const xml::AttributeValue> values)
{
    PlaceExtension e;
    const auto gmt = wholeValue(values[0]);
    const auto direction = wholeValue(values[1]);
    const auto dls = wholeValue(values[2]);
    const auto elevation = wholeValue(values[3]);
    if (!gmt || !direction || !dls || !elevation)
        return e;
    const char ew = direction->size() == 1 ? charset::upperAscii(direction->front()) : '\0';
    const bool good = fitsField(*gmt, pdb::maxGmt) && !invalidCharacter(*gmt) && (ew == 'E' || ew == 'W') &&
                      dls->size() == 1 && readDls(*dls) && fitsField(*elevation, pdb::maxElevation);
    if (!good)
        return e;
    // The offset's characters are ASCII, so it fits the triple's array, as
    // the elevation fits its own.
    if (gmt->size() > pdb::maxGmt)
        return e;
    e.given = true;
    std::copy(gmt->begin(), gmt->end(), e.tripleBytes.begin());
    const std::array<char, 4> rest{',', ew, ',', dls->front()};
    // With "5", "w" and "4", ",W,4" lands at index 1 and tripleSize is 1 + 4 = 5.
    std::copy(rest.begin(), rest.end(), e.tripleBytes.begin() + static_cast<std::ptrdiff_t>(gmt->size()));
    e.tripleSize = gmt->size() + rest.size();
    std::copy(elevation->begin(), elevation->end(), e.elevationBytes.begin());
    e.elevationSize = elevation->size();
    return e;
}

bool keepsStoredElevation(const PlaceExtension& extension, std::optional<std::string_view> ele)
{
    // Two empty optionals compare equal, so without an ele the stored text is kept only when it
    // gives no metres either.
    return extension.given && (ele ? elevationOf(*ele) : std::nullopt) == elevationOf(extension.elevation());
}
