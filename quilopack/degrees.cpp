#include "degrees.h"

#include "fieldcopy.h"
#include "number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr double maxExactDegrees = 1e15;    // below it every integral value fits std::uint64_t
constexpr double maxFastMinutes = 1 << 26;  // minutes times a million below it are within 4e-9 of exact
constexpr std::uint64_t million = 1'000'000;

// The longest degree-minute text before the cut: "%.0f" of a double's whole
// part, a colon, and "%f" of minutes below 60 in size.
constexpr std::size_t maxDMText = 320 + 1 + 10;

// A number below 1000 without a branch on it: each digit is written, and
// the end moves on past those that show; returns the end.
char* formatBelow1000(char* p, unsigned n)
{
    *p = static_cast<char>('0' + n / 100);
    p += n >= 100 ? 1 : 0;
    *p = static_cast<char>('0' + n / 10 % 10);
    p += n >= 10 ? 1 : 0;
    *p = static_cast<char>('0' + n % 10);
    return p + 1;
}

// Six digits, two at a time: three independent steps, not a chain of six.
char* formatSixDigits(char* p, std::uint32_t digits)
{
    for (const std::uint32_t pair : {digits / 10000, digits / 100 % 100, digits % 100}) {
        *p++ = static_cast<char>('0' + pair / 10);
        *p++ = static_cast<char>('0' + pair % 10);
    }
    return p;
}

// The size of minutes in millionths, rounded as printf's "%f" rounds the
// exact value (an exact half to even). Below maxFastMinutes the product by a
// million is off from the exact product by under 4e-9, so unless its fraction
// lies within 1e-8 of one half, it rounds to the same whole number of
// millionths; for those rare values, and larger ones, nothing.
std::optional<std::uint64_t> millionthsOf(double minutes)
{
    const double scaled = std::fabs(minutes) * 1e6;
    if (!(scaled < maxFastMinutes))
        return std::nullopt;
    const auto whole = static_cast<std::uint64_t>(scaled);  // as floor: scaled is not negative
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < 1e-8)
        return std::nullopt;
    return whole + (fraction > 0.5 ? 1 : 0);
}

// The degree-minute text of v in text, cut and trimmed; returns its length.
// The whole degrees are printed as printf's "%.0f" prints an integral value,
// and the minutes as "%f" does; both keep the sign of v, even where they are
// zero, as the parts std::modf splits a value into do.
std::size_t formatDM(double v, std::array<char, maxDMText>& text)
{
    char* const end = text.data() + text.size();
    char* p = text.data();
    const double size = std::fabs(v);
    if (size < maxExactDegrees) {
        const auto degrees = static_cast<std::uint64_t>(size);
        if (std::signbit(v))
            *p++ = '-';
        p = degrees < 1000 ? formatBelow1000(p, static_cast<unsigned>(degrees)) : std::to_chars(p, end, degrees).ptr;
        *p++ = ':';
        p = formatMinutes(p, end, std::copysign((size - static_cast<double>(degrees)) * 60, v));
    } else {
        double degrees = 0;
        const double minutes = std::modf(v, &degrees) * 60;
        p = std::to_chars(p, end, degrees, std::chars_format::fixed, 0).ptr;
        *p++ = ':';
        p = formatMinutes(p, end, minutes);
    }
    std::size_t length = std::min<std::size_t>(p - text.data(), pdb::maxCoordinate);
    // A '0' right after a '.' stays; the cut may have removed the '.', and
    // then the trimming runs on into the whole digits.
    while (length > 0 && text[length - 1] == '0' && !(length >= 2 && text[length - 2] == '.'))
        --length;
    return length;
}

}  // namespace

// Rounded as printf's "%f" rounds the exact value, the common values the fast
// way (see millionthsOf), the rest by std::to_chars, which is slower.
char* formatMinutes(char* p, char* end, double minutes)
{
    const auto millionths = millionthsOf(minutes);
    if (!millionths)
        return std::to_chars(p, end, minutes, std::chars_format::fixed, 6).ptr;
    if (std::signbit(minutes))
        *p++ = '-';
    p = formatBelow1000(p, static_cast<unsigned>(*millionths / million));  // below maxFastMinutes: two digits at most
    *p++ = '.';
    return formatSixDigits(p, static_cast<std::uint32_t>(*millionths % million));
}

namespace {

// Writes degrees below 1000 and minutes below 1000 in millionths into
// field, trailing zeros trimmed but for the one after the '.'. The text
// holds at most 13 characters, so it is never cut, and it is written with
// no branch on the value, which would be mispredicted.
void formatSmallDM(unsigned degrees, std::uint64_t millionths, CoordinateField& field)
{
    std::array<char, 16> small{};
    char* p = formatBelow1000(small.data(), degrees);
    *p++ = ':';
    p = formatBelow1000(p, static_cast<unsigned>(millionths / million));
    *p++ = '.';
    const auto digits = static_cast<std::uint32_t>(millionths % million);
    p = formatSixDigits(p, digits);
    const auto zeros = static_cast<std::size_t>(digits % 10 == 0) + (digits % 100 == 0) + (digits % 1000 == 0) +
                       (digits % 10000 == 0) + (digits % 100000 == 0);
    fieldcopy::copy(small.data(), static_cast<std::size_t>(p - small.data()) - zeros, field);
}

}  // namespace

void formatDM(double v, CoordinateField& field)
{
    // The common case: degrees below 1000 and minutes the fast way.
    if (v >= 0 && v < 1000 && !std::signbit(v)) {
        const auto degrees = static_cast<unsigned>(v);
        if (const auto millionths = millionthsOf((v - degrees) * 60))
            return formatSmallDM(degrees, *millionths, field);
    }
    std::array<char, maxDMText> text;
    std::memset(text.data(), 0, field.size());  // the whole width is read
    fieldcopy::copy(text.data(), formatDM(v, text), field);
}

void formatMicrodegrees(std::uint32_t microdegrees, CoordinateField& field)
{
    constexpr std::uint32_t minute = 60;
    formatSmallDM(microdegrees / million, std::uint64_t{microdegrees % million} * minute, field);
}

std::string formatDM(double v)
{
    std::array<char, maxDMText> text;
    return {text.data(), formatDM(v, text)};
}

std::string convert2DM(std::string_view str) { return formatDM(parse(str).value); }
