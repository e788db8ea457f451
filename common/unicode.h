// Two facts of Unicode that the handheld's character set and the XML reader
// both need: the characters of code page 1252's bytes 0x80 to 0x9F, and a
// character's UTF-8 bytes. Nothing here knows the handheld or XML.
#pragma once

#include <array>
#include <cstddef>

namespace unicode {

// Code page 1252's characters for bytes 0x80 to 0x9F; 0 where it leaves a
// byte undefined. Every other byte is the character of its value, as in
// ISO-8859-1.
inline constexpr unsigned char windows1252HighStart = 0x80;
inline constexpr std::array<char32_t, 32> windows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The longest UTF-8 sequence of one character.
inline constexpr std::size_t maxUtf8Bytes = 4;

// Writes a character as UTF-8 to out, which has room for maxUtf8Bytes;
// returns the position after it.
inline char* encodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | c >> 6);
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | c >> 12);
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | c >> 18);
        *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace unicode
