/*
 * Checks the fields of a GMT triple in order and returns the message for the first fault met, or
 * an empty view when there is none.
 */
#include "zonetriple.h"

#include "charset.h"
#include "number.h"

#include <algorithm>

namespace {

}  // namespace

std::string_view zoneTripleFault(std::string_view triple)
{
    if (std::ranges::count(triple, ',') != 2)
        return "not three fields";
    // With exactly two commas counted, neither find can miss: "5:30,E,0" gives 4 and 6.
    const std::size_t first = triple.find(',');
    const std::size_t second = triple.find(',', first + 1);
    const std::string_view offset = triple.substr(0, first);
    const std::string_view direction = triple.substr(first + 1, second - first - 1);
    const std::string_view dls = triple.substr(second + 1);
    // none_of holds for an empty range, so an empty offset is refused here too.
    if (invalidCharacter(offset) || std::ranges::none_of(offset, charset::isDigit))
        return "the GMT offset is not hours such as 5, 5.5 or 5:30";
    if (offset.size() > pdb::maxGmt)
        return "the GMT offset is longer than 5 characters";
    if (direction != "E" && direction != "W")
        return "the direction is not E or W";
    if (dls.empty() || !std::ranges::all_of(dls, charset::isDigit) || !readDls(dls))
        return "the DLS number is not 0 to 6";
    return {};
}
