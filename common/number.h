// Numbers of a location line: coordinates and GMT offsets as unsigned degrees
// (or hours) with a decimal fraction or minutes, and the DLS number.
#pragma once

#include "charset.h"
#include "pdb.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// A coordinate field: its text, or its degree-minute form.
using CoordinateField = decltype(pdb::LocationRecord::lat);

// The number reader's result; invalid holds the character that stopped it.
struct Number {
    double value = 0;
    bool valid = true;
    char invalid = 0;
};
constexpr double invalidNumber = -200.0;

// Digits, then '.' and a fraction read from the right, or ':' and minutes
// read the same way; no sign. The first invalid character stops it.
Number parse(std::string_view str);
// parse of a coordinate field's text, its first size characters; the rest
// of the field is zeros. Plain decimals are read a word at a time.
Number parseField(const CoordinateField& field, std::size_t size);
// The value in millionths of a degree of the coordinate text of size
// characters at text, where it is a plain decimal of at most maxMicroWhole whole digits and maxMicroFraction
// fraction digits; noMicrodegrees for any other text. Such a value is exact
// as an integer, and so are its degree-minute digits (see formatMicrodegrees).
// A field's width of bytes is read from text on, those past size ignored:
// the reader passes the line's text, whose words were stored long before,
// as the field's were not (a word read back across two fresh stores waits).
// A plain number, not an optional: the compiler builds an optional in memory,
// and reading it back whole waits for its two parts' stores.
constexpr std::size_t maxMicroWhole = 3;
constexpr std::size_t maxMicroFraction = 6;
constexpr std::uint32_t noMicrodegrees = 0xFFFFFFFF;
std::uint32_t microdegrees(const char* text, std::size_t size);
// The same value as its whole degrees and its millionths of a degree, so
// that a writer of its digits need not divide them apart again;
// degrees is noMicrodegrees for any other text. Two numbers in one register.
struct DegreeParts {
    std::uint32_t degrees = noMicrodegrees;
    std::uint32_t millionths = 0;
};
DegreeParts degreeParts(const char* text, std::size_t size);
// True when the size characters at text are digits around at most one '.',
// found a word at a time: such a number is valid. A coordinate field's width
// of bytes is read from text on, those past size ignored; size is at most that width.
bool plainNumber(const char* text, std::size_t size);
// The character parse stops at, or nothing when str is a valid number;
// faster than parse, as it computes no value.
std::optional<char> invalidCharacter(std::string_view str);

// Reads a DLS number; nothing when it is above pdb::maxDls or does not start with a digit.
// Inline, so that the optional stays in registers: a call returns it through
// memory, and reading it back whole waits for the stores of its two parts.
inline std::optional<int> readDls(std::string_view text)
{
    if (text.empty() || !charset::isDigit(text.front()))
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < text.size() && charset::isDigit(text[i]) && value <= pdb::maxDls; ++i)
        value = value * 10 + (text[i] - '0');
    if (value > pdb::maxDls)
        return std::nullopt;
    return value;
}
