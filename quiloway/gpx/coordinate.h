// A lat or lon attribute value as the CSV line takes it: white space at
// either end dropped, the sign giving the hemisphere, and at most
// pdb::maxCoordinate characters of a decimal number within its range.
#pragma once

#include "bytescan.h"
#include "charset.h"
#include "pdb.h"
#include "xml/attributes.h"
#include "xml/blockreader.h"
#include "xml/bytecopy.h"

#include <algorithm>
#include <array>
#include <bit>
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

// What keeps a value from the CSV line: unusable where it is missing,
// unclosed, empty or holds a byte a CSV field cannot carry; else where it is
// no decimal number (digits around at most one '.', no exponent) or lies
// past the limit, 90 or 180 degrees either way.
enum class CoordinateFault { none, unusable, notDecimal, outOfRange };

// The range fault of a decimal number whose whole degrees are the digits
// from start to wholeEnd and whose fraction digits run from fractionStart
// to end: past limit, or at limit with a fraction digit other than 0.
inline CoordinateFault rangeFault(const char* start, const char* wholeEnd, const char* fractionStart, const char* end,
                                  unsigned limit)
{
    // The limits are 90 and 180: whole degrees of more digits, leading zeros
    // aside, lie past either.
    constexpr std::ptrdiff_t maxLimitDigits = 3;
    while (start < wholeEnd && *start == '0')
        ++start;
    if (wholeEnd - start > maxLimitDigits)
        return CoordinateFault::outOfRange;
    unsigned whole = 0;
    for (; start < wholeEnd; ++start)
        whole = whole * 10 + static_cast<unsigned>(*start - '0');
    if (whole > limit || (whole == limit && std::find_if(fractionStart, end, [](char c) { return c != '0'; }) != end))
        return CoordinateFault::outOfRange;
    return CoordinateFault::none;
}

// The fault of the value's text, its sign dropped. A value of more bytes
// than the tokenizer keeps is not judged a number, whether it was cut there
// or left whole in the block.
inline CoordinateFault decimalFault(std::string_view text, const xml::AttributeValue& value, unsigned limit)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && charset::isDigit(*p))
        ++p;
    const char* const wholeEnd = p;
    bool digits = wholeEnd != text.data();
    const char* fractionStart = end;
    if (p < end && *p == '.') {
        fractionStart = ++p;
        while (p < end && charset::isDigit(*p))
            ++p;
        digits = digits || p != fractionStart;
    }
    if (p != end || !digits || value.moreText || value.size > xml::AttributeValue::maxKept)
        return CoordinateFault::notDecimal;
    return rangeFault(text.data(), wholeEnd, fractionStart, end, limit);
}

// The same for a text from whose start bytescan::spanSize bytes may be
// read: one compare finds the bytes that are not digits. In line: the fast
// path judges every value it takes.
inline CoordinateFault paddedDecimalFault(std::string_view text, const xml::AttributeValue& value, unsigned limit)
{
    if (text.size() > bytescan::spanSize)
        return decimalFault(text, value, limit);
    const char* const p = text.data();
    const char* const end = p + text.size();
    const bytescan::Mask inText = (bytescan::Mask{1} << text.size()) - 1;
    const bytescan::Mask others = bytescan::outside<bytescan::Scan, '0', '9'>(p) & inText;
    if (others == 0)
        return text.empty() ? CoordinateFault::notDecimal : rangeFault(p, end, end, end, limit);
    const auto dot = static_cast<std::size_t>(std::countr_zero(others));
    if ((others & (others - 1)) != 0 || p[dot] != '.' || text.size() == 1)
        return CoordinateFault::notDecimal;
    return rangeFault(p, p + dot, p + dot + 1, end, limit);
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
    static_assert(xml::paddedCopy >= 1 + bytescan::spanSize);  // a sign, then a span
    if (const CoordinateFault fault = paddedDecimalFault(text, value, limit); fault != CoordinateFault::none)
        return fault;
    to.size = std::min(text.size(), pdb::maxCoordinate);
    xml::copyPadded(to.bytes.data(), text.data(), to.size);
    return CoordinateFault::none;
}
