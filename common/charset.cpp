#include "charset.h"

#include "unicode.h"

#include <array>

namespace charset {

namespace {

// The handheld's set is code page 1252: bytes 0x80 to 0x9F are its own
// characters, every other byte the Unicode character of its value.
constexpr const auto& high = unicode::windows1252High;
constexpr unsigned char highStart = unicode::windows1252HighStart;
constexpr unsigned char highEnd = 0xA0;

// Length of the well-formed sequence at text[i], 0 if there is none there;
// its character in cp.
std::size_t decode(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b = at(0);
    const std::size_t left = text.size() - i;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t length = 0;
    char32_t lowest = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
        lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(text[i + k]))
            return 0;
        cp = cp << 6 | (at(k) & 0x3F);
    }
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// The handheld byte for a character, or missing.
char toHandheld(char32_t cp)
{
    if (cp < highStart || (cp >= highEnd && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] != 0 && high[i] == cp)
            return static_cast<char>(highStart + i);
    }
    return missing;
}

}  // namespace

bool isUtf8(std::string_view text)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = decode(text, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void fromUtf8(std::string_view utf8, Handheld& h)
{
    h.text.clear();
    h.from.clear();
    char32_t cp = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = decode(utf8, i, cp);
        if (length == 0) {  // not reached for checked text; keeps the byte as it stands
            cp = static_cast<unsigned char>(utf8[i]);
            length = 1;
        }
        h.text.push_back(length == 1 ? static_cast<char>(cp) : toHandheld(cp));
        h.from.push_back(i);
        i += length;
    }
}

char32_t unicodeOf(unsigned char byte) { return byte >= highStart && byte < highEnd ? high[byte - highStart] : byte; }

char* toUtf8(unsigned char byte, char* out)
{
    const char32_t c = unicodeOf(byte);
    return c == 0 && byte != 0 ? out : encodeUtf8(c, out);
}

}  // namespace charset
