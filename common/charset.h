// The handheld's character set, code page 1252, against Unicode text in UTF-8.
#pragma once

#include "unicode.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace charset {

// Written for a character the handheld's set lacks.
constexpr char missing = '?';

inline bool isAscii(std::string_view text)
{
    // No branch per byte: the compiler turns this into a few wide ORs.
    unsigned char all = 0;
    for (const char c : text)
        all |= static_cast<unsigned char>(c);
    return all < 0x80;
}

// An ASCII letter upper-cased; every other byte, UTF-8 ones included, as it is.
// One of the ASCII digits '0' to '9', the only digits a number here holds.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = upperAscii(c);
    return upper;
}

// A byte that continues a UTF-8 sequence, not one that starts a character.
constexpr bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text);

// Handheld text converted from well-formed UTF-8, one byte per character;
// a character the set lacks becomes charset::missing.
struct Handheld {
    std::string text;
    std::vector<std::size_t> from;  // for each byte of text, where its character starts in the UTF-8 text
};
// Fills h, whose room is reused from line to line.
void fromUtf8(std::string_view utf8, Handheld& h);

// The Unicode character of a handheld byte; 0 for a byte the set leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t unicodeOf(unsigned char byte);

// Writes a character as UTF-8 (see unicode.h).
using unicode::encodeUtf8;

// Appends the UTF-8 form of one handheld byte to out and returns the position
// after it; a byte the set leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// appends nothing.
char* toUtf8(unsigned char byte, char* out);

// The most bytes toUtf8 appends for one handheld byte.
constexpr std::size_t maxUtf8Bytes = 3;

}  // namespace charset
