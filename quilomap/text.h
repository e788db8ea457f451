// The pieces of text the three map formats share: handheld text as escaped
// UTF-8, and the numbers of a place as decimals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Where escaped text goes.
enum class Markup {
    xmlText,       // element content
    xmlAttribute,  // a value in double quotes
    json,          // a JSON string's content, inside its quotes
};

// Appends handheld text (code page 1252) as UTF-8, escaped for where it goes.
// XML gets &amp; &lt; &gt; (and &quot; in an attribute); tab, line feed and
// carriage return become character references where a reader would change
// them, and the other control bytes, which XML 1.0 cannot carry at all,
// become U+FFFD. JSON gets \" \\ and every control byte escaped. The bytes
// code page 1252 leaves undefined are dropped, as quilodump drops them.
void appendEscaped(std::string& out, std::string_view handheld, Markup markup);

// Appends a fixed-point number, value / 10^places, without trailing zeros
// in its fraction and without a '.' when nothing is left after it.
void appendDecimal(std::string& out, std::int64_t value, int places);

}  // namespace text
