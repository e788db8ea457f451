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
#include <cstring>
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

// Bytes copyDecimal() may read from the start of its text.
constexpr std::size_t decimalReadable = bytescan::spanSize + 3;

// A number of at most bytescan::spanSize bytes, the common case, judged and
// copied in one pass, without a branch on its digits: its first
// pdb::maxCoordinate bytes go to `to`, which takes bytescan::spanSize bytes,
// and their count is returned; 0 for a text with a fault, an empty one and
// a longer one, which decimalFault() judges. In line: the fast path judges
// every value.
inline std::size_t copyDecimal(std::string_view text, unsigned limit, char* to)
{
    using bytescan::Mask;
    const std::size_t n = text.size();
    if (n - 1 >= bytescan::spanSize)
        return 0;
    const char* const p = text.data();
    const Mask end = Mask{1} << n;
    const Mask inText = end - 1;
    const Mask others = bytescan::outside<bytescan::Scan, '0', '9'>(p) & inText;
    const Mask dots = bytescan::anyOf<bytescan::Scan, '.'>(p);
    const Mask nonZero = ~bytescan::anyOf<bytescan::Scan, '0'>(p) & inText;
    // Digits, one at least, around at most one '.'.
    const bool decimal = (((others & ~dots) | (others & (others - 1))) == 0) & (others != inText);
    // The whole degrees end at the first byte that is no digit, or at the end.
    const Mask wholeEnd = (others | end) & (Mask{0} - (others | end));
    // The limits are 90 and 180: whole degrees of more than three digits,
    // leading zeros aside, lie past either. Up to three are read from the
    // first that is not 0, each weighed by its place, or by 0 past the
    // last: a table in place of a branch on their count, which numbers of
    // varying sizes would often mispredict.
    static constexpr std::array<std::array<unsigned, 3>, 4> weights{{{0, 0, 0}, {1, 0, 0}, {10, 1, 0}, {100, 10, 1}}};
    const auto first = static_cast<unsigned>(std::countr_zero((nonZero & (wholeEnd - 1)) | wholeEnd));
    const unsigned digits = static_cast<unsigned>(std::countr_zero(wholeEnd)) - first;
    const std::array<unsigned, 3>& weight = weights[std::min(digits, 3u)];
    const char* const d = p + first;
    const unsigned whole = static_cast<unsigned>(d[0] - '0') * weight[0] +
                           static_cast<unsigned>(d[1] - '0') * weight[1] +
                           static_cast<unsigned>(d[2] - '0') * weight[2];
    const bool fraction = (nonZero & ~((wholeEnd << 1) - 1)) != 0;  // a fraction digit other than 0
    const bool inRange = (digits <= 3) & ((whole < limit) | ((whole == limit) & !fraction));
    if (!(decimal & inRange))
        return 0;
    std::memcpy(to, p, bytescan::spanSize);
    return std::min(n, pdb::maxCoordinate);
}

// The hemisphere that the sign at the start of text gives, the sign dropped.
// Without a branch on the sign, which a file of places on both sides of
// the equator or the meridian would often mispredict.
inline char takeSign(std::string_view& text, char positive, char negative)
{
    const char sign = text.empty() ? '\0' : text.front();
    const bool minus = sign == '-';
    const auto signs = static_cast<std::size_t>(minus | (sign == '+'));
    text = std::string_view(text.data() + signs, text.size() - signs);
    return static_cast<char>(positive + minus * (negative - positive));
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
    const char hemisphere = takeSign(text, positive, negative);
    static_assert(xml::paddedCopy >= 1 + decimalReadable);  // a sign, then the number
    if (const std::size_t size = copyDecimal(text, limit, to.bytes.data()); size != 0) {
        to.size = size;
        to.hemisphere = hemisphere;
        return CoordinateFault::none;
    }
    if (text.empty())
        return CoordinateFault::unusable;
    if (const CoordinateFault fault = decimalFault(text, value, limit); fault != CoordinateFault::none)
        return fault;
    to.size = std::min(text.size(), pdb::maxCoordinate);
    xml::copyPadded(to.bytes.data(), text.data(), to.size);
    to.hemisphere = hemisphere;
    return CoordinateFault::none;
}
