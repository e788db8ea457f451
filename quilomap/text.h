// The pieces of text the three map formats share: handheld text as escaped
// UTF-8, and the numbers of a place as decimals. Each writes at p, which has
// room for what it writes, and returns the position after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text {

// Where escaped text goes.
enum class Markup {
    xmlText,       // element content
    xmlAttribute,  // a value in double quotes
    json,          // a JSON string's content, inside its quotes
};

// The most bytes appendEscaped writes for one handheld byte ("\u001f").
constexpr std::size_t maxEscapedBytes = 6;
// The most bytes appendDecimal writes: a sign, 19 digits and a '.'.
constexpr std::size_t maxDecimalBytes = 21;

inline char* put(char* p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// Handheld text (code page 1252) as UTF-8, escaped for where it goes. XML
// gets &amp; &lt; &gt; (and &quot; in an attribute); tab, line feed and
// carriage return become character references where a reader would change
// them, and the other control bytes, which XML 1.0 cannot carry at all,
// become U+FFFD. JSON gets \" \\ and every control byte escaped. The bytes
// code page 1252 leaves undefined are dropped, as quilodump drops them.
char* appendEscaped(char* p, std::string_view handheld, Markup markup);

// A fixed-point number, value / 10^Places, without trailing zeros in its
// fraction and without a '.' when nothing is left after it.
template <int Places>
char* appendDecimal(char* p, std::int64_t value);
extern template char* appendDecimal<3>(char* p, std::int64_t value);
extern template char* appendDecimal<9>(char* p, std::int64_t value);

}  // namespace text
