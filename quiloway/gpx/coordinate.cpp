/*
 * Judges the coordinate values that are missing or not plain, which the header's inline path hands
 * over. The target is written only after the last check, so a fault leaves it as it was.
 */
#include "coordinate.h"

#include "charset.h"
#include "fieldtext.h"

#include <cstring>

namespace {

// The first maxChars characters of text, a UTF-8 sequence counting as one.
std::string_view firstChars(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    // The cut falls only where a further character starts, so no sequence is split: the first two
    // characters of aéb end after byte 3.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!charset::isContinuation(text[i]) && chars++ == maxChars)
            return text.substr(0, i);
    return text;
}

}  // namespace

CoordinateFault takeOtherCoordinate(const xml::AttributeValue& value, char positive, char negative, unsigned limit,
                                    Coordinate& to)
{
    if (!value.present || !value.closed)
        return CoordinateFault::unusable;
    std::string_view text = value.text();
    if (!value.moreText)
        while (!text.empty() && xml::isSpace(text.back()))
            text.remove_suffix(1);
    const char hemisphere = takeSign(text, positive, negative);
    const std::string_view kept = firstChars(text, pdb::maxCoordinate);
    if (kept.empty())
        return CoordinateFault::unusable;
    for (const char c : kept)
        if (isLeftOut(c) || (xml::isSpace(c) && c != ' '))
            return CoordinateFault::unusable;
    // The whole text is judged, not just the kept characters, so a letter past the cut is still a
    // fault.
    if (const CoordinateFault fault = decimalFault(text, value, limit); fault != CoordinateFault::none)
        return fault;
    std::memcpy(to.bytes.data(), kept.data(), kept.size());
    to.size = kept.size();
    to.hemisphere = hemisphere;
    return CoordinateFault::none;
}
