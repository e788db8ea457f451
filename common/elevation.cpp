#include "elevation.h"

#include "charset.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::int64_t tenthsOfMmPerFoot = 3048;  // 0.3048 m
// Digits read of an elevation: its field holds 13 characters, and 15 digits
// times 3048 still fit 64 bits.
constexpr std::size_t maxElevationDigits = 15;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text is the upper-case word, in either case.
bool isWord(std::string_view text, std::string_view upper)
{
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(),
                                                     [](char c, char u) { return charset::upperAscii(c) == u; });
}

// A number's digits as one integer and how many of them follow the '.'.
struct Digits {
    std::int64_t value = 0;
    int fraction = 0;
    std::size_t length = 0;  // of the text read, sign included; 0 for no number
};

// The number text starts with: a sign, then digits with a '.' among or
// before them. An elevation text holds 13 characters, so the digits fit.
Digits digitsOf(std::string_view text)
{
    Digits d;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    std::size_t count = 0;
    bool dot = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && !dot) {
            dot = true;
            continue;
        }
        if (!charset::isDigit(text[i]) || count == maxElevationDigits)
            break;
        d.value = d.value * 10 + (text[i] - '0');
        d.fraction += dot ? 1 : 0;
        ++count;
    }
    if (count == 0)
        return {};
    d.value = negative ? -d.value : d.value;
    d.length = i;
    return d;
}

// value * numerator / 10^exponent, rounded half away from zero.
std::int64_t scaled(std::int64_t value, std::int64_t numerator, int exponent)
{
    std::int64_t divisor = 1;
    for (int i = 0; i < exponent; ++i)
        divisor *= 10;
    const std::int64_t product = value * numerator;
    if (divisor == 1)
        return product;
    const std::int64_t half = divisor / 2;
    return (product + (product < 0 ? -half : half)) / divisor;
}

}  // namespace

std::optional<std::int64_t> elevationOf(std::string_view text)
{
    text = trimmed(text);
    const Digits d = digitsOf(text);
    if (d.length == 0)
        return std::nullopt;
    const std::string_view unit = trimmed(text.substr(d.length));
    // Millimetres exactly: a foot is 304.8 mm, 3048 tenths.
    if (isWord(unit, "FT") || isWord(unit, "FEET"))
        return scaled(d.value, tenthsOfMmPerFoot, d.fraction + 1);
    if (unit.empty() || isWord(unit, "M"))
        return scaled(d.value, millimetresPerMetre, d.fraction);
    return std::nullopt;
}
