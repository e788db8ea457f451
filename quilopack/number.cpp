#include "number.h"

#include "pdb.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr double maxExactDegrees = 1e15;    // below it every integral value fits std::int64_t
constexpr double maxFastMinutes = 1 << 26;  // minutes times a million below it are within 4e-9 of exact

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole degrees as printf's "%.0f" writes them: an integral value, so integer
// formatting gives the same digits faster; a negative zero keeps its sign.
char* formatDegrees(char* p, char* end, double degrees)
{
    if (std::fabs(degrees) >= maxExactDegrees)
        return std::to_chars(p, end, degrees, std::chars_format::fixed, 0).ptr;
    if (std::signbit(degrees))
        *p++ = '-';
    return std::to_chars(p, end, static_cast<std::int64_t>(std::fabs(degrees))).ptr;
}

}  // namespace

Number parse(std::string_view str)
{
    Number n;
    std::size_t i = 0;
    for (; i < str.size() && str[i] != '.' && str[i] != ':'; ++i) {
        if (!isDigit(str[i]))
            return {invalidNumber, false, str[i]};
        n.value = n.value * 10 + (str[i] - '0');
    }
    if (i == str.size())
        return n;
    if (str[i] == '.') {
        double f = 0;
        for (std::size_t j = str.size(); j-- > i + 1;) {
            if (!isDigit(str[j]))
                return {invalidNumber, false, str[j]};
            f = f / 10 + (str[j] - '0');
        }
        n.value += f / 10;
        return n;
    }
    const Number minutes = parse(str.substr(i + 1));
    return {n.value + minutes.value / 60, minutes.valid, minutes.invalid};
}

// Rounded as printf's "%f" rounds the exact value (an exact half to even).
// Below maxFastMinutes the product by a million is off from the exact product
// by under 4e-9, so unless its fraction lies within 1e-8 of one half, it
// rounds to the same whole number of millionths. Those rare values, and larger
// ones, go to std::to_chars, which is slower.
char* formatMinutes(char* p, char* end, double minutes)
{
    const double scaled = std::fabs(minutes) * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (!(scaled < maxFastMinutes) || std::fabs(fraction - 0.5) < 1e-8)
        return std::to_chars(p, end, minutes, std::chars_format::fixed, 6).ptr;
    auto millionths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (std::signbit(minutes))
        *p++ = '-';
    p = std::to_chars(p, end, millionths / 1000000).ptr;
    *p++ = '.';
    millionths %= 1000000;
    for (int i = 5; i >= 0; --i) {
        p[i] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    return p + 6;
}

std::string formatDM(double v)
{
    double degrees = 0;
    const double minutes = std::modf(v, &degrees) * 60;
    std::array<char, 64> buf{};
    char* p = formatDegrees(buf.data(), buf.data() + buf.size(), degrees);
    *p++ = ':';
    p = formatMinutes(p, buf.data() + buf.size(), minutes);
    std::string_view dm(buf.data(), std::min<std::size_t>(p - buf.data(), pdb::maxCoordinate));
    while (!dm.empty() && dm.back() == '0' && !(dm.size() >= 2 && dm[dm.size() - 2] == '.'))
        dm.remove_suffix(1);
    return std::string(dm);
}

std::string convert2DM(std::string_view str) { return formatDM(parse(str).value); }

std::optional<int> readDls(std::string_view text)
{
    if (text.empty() || !isDigit(text.front()))
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < text.size() && isDigit(text[i]) && value <= pdb::maxDls; ++i)
        value = value * 10 + (text[i] - '0');
    if (value > pdb::maxDls)
        return std::nullopt;
    return value;
}
