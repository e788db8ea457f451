#include "degrees.h"

#include "fieldcopy.h"
#include "number.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Stores the first count bytes of word, its lowest byte first.
void storeBytes(char* p, std::uint64_t word, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &word, count);
    } else {
        for (std::size_t k = 0; k < count; ++k)
            p[k] = static_cast<char>(word >> (8 * k));
    }
}

// A number below 1000 as one to three characters, the first in the lowest
// byte, and how many there are: taken from a table of all of them, which
// costs one load where making the digits costs three divisions.
struct ShortText {
    std::uint64_t bytes;
    unsigned size;
};
// Each number's characters in the low three bytes, their count in the top one.
constexpr auto shortTexts = [] {
    std::array<std::uint32_t, 1000> texts{};
    for (std::uint32_t n = 0; n < texts.size(); ++n) {
        const std::uint32_t size = n >= 100 ? 3 : n >= 10 ? 2 : 1;
        std::uint32_t bytes = 0;
        for (std::uint32_t k = 0, rest = n; k < size; ++k, rest /= 10)
            bytes |= (rest % 10 + '0') << (8 * (size - 1 - k));
        texts[n] = bytes | size << 24;
    }
    return texts;
}();
ShortText below1000(unsigned n)
{
    const std::uint32_t text = shortTexts[n];
    return {text & 0xFFFFFF, text >> 24};
}

// Writes a number below 1000, three bytes of which the first one to three
// show; returns the end of those.
char* formatBelow1000(char* p, unsigned n)
{
    const ShortText text = below1000(n);
    storeBytes(p, text.bytes, 3);
    return p + text.size;
}

// The eight digits of n, below 10^8, a byte each from the first in the
// lowest byte: split into two groups of four digits, each group into two
// pairs and each pair into two digits, each step on all groups at once with
// multiplications that stand for the divisions by 100 and 10.
std::uint64_t eightDigits(std::uint32_t n)
{
    std::uint64_t x = n / 10000 | std::uint64_t{n % 10000} << 32;
    std::uint64_t y = (x * 5243 >> 19) & 0x0000007F0000007FU;  // a 32-bit group / 100
    x = y | (x - 100 * y) << 16;
    y = (x * 103 >> 10) & 0x000F000F000F000FU;  // a 16-bit pair / 10
    return y | (x - 10 * y) << 8;
}

// The six digits of n, below a million, the same way, the top two bytes zero.
std::uint64_t sixDigits(std::uint32_t n) { return eightDigits(n) >> 16; }

constexpr std::uint64_t sixZeros = 0x0000303030303030U;  // '0' in six bytes

// Writes the six digits sixDigits gave as characters; returns the end.
char* formatSixDigits(char* p, std::uint64_t digits)
{
    constexpr std::size_t count = 6;
    storeBytes(p, digits | sixZeros, count);
    return p + count;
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
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(p - text.data()), pdb::maxCoordinate);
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
    return formatSixDigits(p, sixDigits(static_cast<std::uint32_t>(*millionths % million)));
}

namespace {

// Writes degrees below 1000 and minutes below 100 in millionths into
// field, trailing zeros trimmed but for the one after the '.'. The text
// holds at most 13 characters, so it is never cut, and it is written with
// no branch on the value, which would be mispredicted.
void formatSmallDM(unsigned degrees, std::uint32_t millionths, CoordinateField& field)
{
    // Built in two words, not in memory: the field's words read back from
    // stores of a byte or a few would wait for them all.
    const ShortText whole = below1000(degrees);
    // The minutes' two digits and the six of their millionths in one word;
    // a leading zero of the minutes is shifted out.
    const std::uint64_t all = eightDigits(millionths);
    const unsigned minutesSize = 1 + static_cast<unsigned>(millionths >= 10 * million);
    const std::uint64_t minutes = ((all & 0xFFFF) | 0x3030) >> (8 * (2 - minutesSize));
    const std::uint64_t digits = all >> 16;
    // The degrees, ':' and the whole minutes, at most six bytes; then '.'
    // and six digits, seven bytes.
    const unsigned headSize = whole.size + 1 + minutesSize;
    const std::uint64_t head = whole.bytes | std::uint64_t{':'} << (8 * whole.size) | minutes << (8 * (whole.size + 1));
    const std::uint64_t tail = '.' | (digits | sixZeros) << 8;
    const std::uint64_t first = head | tail << (8 * headSize);  // bytes 0 to 7
    const std::uint64_t second = tail >> (64 - 8 * headSize);   // bytes 8 to 15: headSize is 3 to 6
    // Trailing zeros, the zero bytes above the last digit that is not one,
    // but for the one after the '.'.
    constexpr int unusedBits = 16;
    const auto zeros = std::min<std::size_t>(static_cast<std::size_t>(std::countl_zero(digits) - unusedBits) / 8, 5);
    const std::size_t size = headSize + 7 - zeros;
    std::uint64_t keepFirst;
    std::uint64_t keepSecond;
    std::memcpy(&keepFirst, fieldcopy::keepMask.data() + fieldcopy::widest - size, sizeof keepFirst);
    std::memcpy(&keepSecond, fieldcopy::keepMask.data() + fieldcopy::widest - size + 8, sizeof keepSecond);
    storeBytes(field.data(), first & keepFirst, 8);
    storeBytes(field.data() + 8, second & keepSecond, field.size() - 8);
}

}  // namespace

void formatDM(double v, CoordinateField& field)
{
    // The common case: degrees below 1000 and minutes the fast way.
    if (v >= 0 && v < 1000 && !std::signbit(v)) {
        const auto degrees = static_cast<unsigned>(v);
        if (const auto millionths = millionthsOf((v - degrees) * 60))
            return formatSmallDM(degrees, static_cast<std::uint32_t>(*millionths), field);  // below maxFastMinutes
    }
    std::array<char, maxDMText> text;
    std::memset(text.data(), 0, field.size());  // the whole width is read
    fieldcopy::copy(text.data(), formatDM(v, text), field);
}

void formatMicrodegrees(std::uint32_t microdegrees, CoordinateField& field)
{
    formatMicrodegrees({.degrees = static_cast<std::uint32_t>(microdegrees / million),
                        .millionths = static_cast<std::uint32_t>(microdegrees % million)},
                       field);
}

void formatMicrodegrees(DegreeParts parts, CoordinateField& field)
{
    constexpr std::uint32_t minute = 60;
    formatSmallDM(parts.degrees, parts.millionths * minute, field);
}

std::string formatDM(double v)
{
    std::array<char, maxDMText> text;
    return {text.data(), formatDM(v, text)};
}

std::string convert2DM(std::string_view str) { return formatDM(parse(str).value); }
