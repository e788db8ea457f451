// A lat or lon attribute value as the CSV line takes it: white space at
// either end dropped, the sign giving the hemisphere, and at most
// pdb::maxCoordinate characters of a decimal number within its range.
#pragma once

#include "pdb.h"
#include "xml/attributes.h"
#include "xml/blockreader.h"
#include "xml/bytecopy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The text, copied here, since the next start tag takes the tokenizer's
// values, and the hemisphere.
struct Coordinate {
    // A sign and pdb::maxCoordinate characters of up to 4 bytes fit in the
    // bytes of a value the tokenizer keeps, so no coordinate is cut short there.
    static_assert(xml::AttributeValue::maxKept >= 1 + 4 * pdb::maxCoordinate);
    std::array<char, xml::AttributeValue::maxKept> bytes{};
    std::size_t size = 0;
    char hemisphere = 0;

    std::string_view text() const { return {bytes.data(), size}; }
};

inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// What keeps a value from the CSV line: unusable where it is missing,
// unclosed, empty or holds a byte a CSV field cannot carry; else where it is
// no decimal number (digits around at most one '.', no exponent) or lies
// past the limit, 90 or 180 degrees either way.
enum class CoordinateFault { none, unusable, notDecimal, outOfRange };

// The fault of the value's text, its sign dropped. A value of more bytes
// than the tokenizer keeps is not judged a number, whether it was cut there
// or left whole in the block.
// In line: the fast path judges every value it takes.
inline CoordinateFault decimalFault(std::string_view text, const xml::AttributeValue& value, unsigned limit)
{
    std::size_t at = 0;
    bool digits = false;
    unsigned whole = 0;  // the whole degrees, or limit + 1 for any more
    for (; at < text.size() && isDecimalDigit(text[at]); ++at) {
        digits = true;
        whole = std::min(whole * 10 + static_cast<unsigned>(text[at] - '0'), limit + 1);
    }
    bool fraction = false;  // a fraction digit other than 0
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && isDecimalDigit(text[at]); ++at) {
            digits = true;
            fraction = fraction || text[at] != '0';
        }
    if (at != text.size() || !digits || value.moreText || value.size > xml::AttributeValue::maxKept)
        return CoordinateFault::notDecimal;
    if (whole > limit || (whole == limit && fraction))
        return CoordinateFault::outOfRange;
    return CoordinateFault::none;
}

// The hemisphere that the sign at the start of text gives, the sign dropped.
inline char takeSign(std::string_view& text, char positive, char negative)
{
    const char sign = text.empty() ? '\0' : text.front();
    if (sign == '-' || sign == '+')
        text.remove_prefix(1);
    return sign == '-' ? negative : positive;
}

// A value that is not plain, as takeCoordinate() takes it.
CoordinateFault takeOtherCoordinate(const xml::AttributeValue& value, char positive, char negative, unsigned limit,
                                    Coordinate& to);

// Takes the value into `to` where it has no fault: a '-' gives the negative
// hemisphere, and a sign is dropped. A plain value, the common case, is
// taken here in line: it is closed and never empty, and lies in the block or
// in its value's bytes, so that xml::paddedCopy bytes may be read from it.
inline CoordinateFault takeCoordinate(const xml::AttributeValue& value, char positive, char negative, unsigned limit,
                                      Coordinate& to)
{
    static_assert(xml::BlockReader::padding >= xml::paddedCopy && xml::AttributeValue::maxKept >= xml::paddedCopy + 1);
    if (!value.present || !value.plain)
        return takeOtherCoordinate(value, positive, negative, limit, to);
    std::string_view text = value.text();
    to.hemisphere = takeSign(text, positive, negative);
    if (text.empty())
        return CoordinateFault::unusable;
    if (const CoordinateFault fault = decimalFault(text, value, limit); fault != CoordinateFault::none)
        return fault;
    to.size = std::min(text.size(), pdb::maxCoordinate);
    xml::copyPadded(to.bytes.data(), text.data(), to.size);
    return CoordinateFault::none;
}
