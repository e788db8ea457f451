#include "text.h"

#include "charset.h"

#include <array>
#include <charconv>
#include <limits>

namespace text {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The escape of each ASCII byte for one markup; empty where the byte stands
// as it is. Bytes of 0x80 and above are converted, not escaped.
using Escapes = std::array<std::string_view, 0x80>;

constexpr Escapes xmlEscapes(bool attribute)
{
    Escapes e{};
    for (std::size_t b = 0; b < 0x20; ++b)
        e[b] = replacement;
    e['\t'] = attribute ? "&#9;" : "";
    e['\n'] = attribute ? "&#10;" : "";
    e['\r'] = "&#13;";
    e['&'] = "&amp;";
    e['<'] = "&lt;";
    e['>'] = "&gt;";
    if (attribute)
        e['"'] = "&quot;";
    return e;
}

// \u00XX for each control byte, in one string for the table to point into.
constexpr auto jsonControls = [] {
    constexpr std::string_view hex = "0123456789abcdef";
    std::array<char, 0x20 * 6> s{};
    for (std::size_t b = 0; b < 0x20; ++b) {
        char* at = s.data() + 6 * b;
        at[0] = '\\';
        at[1] = 'u';
        at[2] = '0';
        at[3] = '0';
        at[4] = hex[b >> 4];
        at[5] = hex[b & 0xF];
    }
    return s;
}();

constexpr Escapes jsonEscapes()
{
    Escapes e{};
    for (std::size_t b = 0; b < 0x20; ++b)
        e[b] = std::string_view(jsonControls.data() + 6 * b, 6);
    e['\t'] = "\\t";
    e['\n'] = "\\n";
    e['\r'] = "\\r";
    e['"'] = "\\\"";
    e['\\'] = "\\\\";
    return e;
}

constexpr Escapes xmlText = xmlEscapes(false);
constexpr Escapes xmlAttribute = xmlEscapes(true);
constexpr Escapes json = jsonEscapes();

constexpr const Escapes& escapesFor(Markup markup)
{
    return markup == Markup::json ? json : markup == Markup::xmlAttribute ? xmlAttribute : xmlText;
}

}  // namespace

namespace {

// Bytes copied as they stand in every markup: printable ASCII but for the
// five that one markup or another escapes. One load a byte tells them.
constexpr std::array<bool, 256> plain = [] {
    std::array<bool, 256> all{};
    for (std::size_t b = 0x20; b < 0x80; ++b)
        all[b] = b != '&' && b != '<' && b != '>' && b != '"' && b != '\\';
    return all;
}();

}  // namespace

char* appendEscaped(char* p, std::string_view handheld, Markup markup)
{
    const Escapes& escapes = escapesFor(markup);
    for (const char c : handheld) {
        const auto b = static_cast<unsigned char>(c);
        if (plain[b])
            *p++ = c;
        else if (b >= 0x80)
            p = charset::toUtf8(b, p);
        else if (escapes[b].empty())
            *p++ = c;
        else
            p = put(p, escapes[b]);
    }
    return p;
}

namespace {

// "00" to "99".
constexpr auto digitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// The two digits of n, below 100.
char* putPair(char* p, std::uint32_t n)
{
    std::memcpy(p, digitPairs.data() + 2 * n, 2);
    return p + 2;
}

}  // namespace

template <int Places>
char* appendDecimal(char* p, std::int64_t value)
{
    static_assert(Places > 0 && Places <= 9);
    constexpr std::uint64_t scale = [] {
        std::uint64_t s = 1;
        for (int i = 0; i < Places; ++i)
            s *= 10;
        return s;
    }();
    if (value < 0)
        *p++ = '-';
    const std::uint64_t size = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Divisions by constants: the compiler makes multiplications of them.
    // Whole parts below 1000, as degrees and most elevations are, by pairs of digits.
    constexpr std::uint32_t hundred = 100;
    const std::uint64_t whole = size / scale;
    if (whole < 10) {
        *p++ = static_cast<char>('0' + whole);
    } else if (whole < hundred) {
        p = putPair(p, static_cast<std::uint32_t>(whole));
    } else if (whole < 10 * hundred) {
        *p++ = static_cast<char>('0' + whole / hundred);
        p = putPair(p, static_cast<std::uint32_t>(whole % hundred));
    } else {
        p = std::to_chars(p, p + maxDecimalBytes, whole).ptr;
    }
    if (size % scale == 0)
        return p;
    *p++ = '.';
    // The fraction's zeros at the end left off in threes, as coordinates in
    // whole millionths have them, then every digit left written where it
    // goes, two at a time from the last, and the last zeros left off.
    static_assert(scale <= std::numeric_limits<std::uint32_t>::max());
    auto fraction = static_cast<std::uint32_t>(size % scale);
    constexpr std::uint32_t thousand = 1000;
    int places = Places;
    while (places > 3 && fraction % thousand == 0) {
        fraction /= thousand;
        places -= 3;
    }
    char* const end = p + places;
    char* at = end;
    for (; at - p >= 2; at -= 2, fraction /= hundred)
        putPair(at - 2, fraction % hundred);
    if (at != p)
        *p = static_cast<char>('0' + fraction);
    char* last = end;
    while (last[-1] == '0')
        --last;
    return last;
}

template char* appendDecimal<3>(char* p, std::int64_t value);
template char* appendDecimal<9>(char* p, std::int64_t value);

}  // namespace text
