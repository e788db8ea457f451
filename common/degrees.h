// The degree-minute text of a coordinate, as printf would write it.
#pragma once

#include "number.h"

#include <cstdint>
#include <string>
#include <string_view>

// Writes the degree-minute text of a coordinate value into field: "%.0f:%f",
// cut to pdb::maxCoordinate characters, trailing zeros trimmed, zero-filled.
void formatDM(double v, CoordinateField& field);
// The same text for a value given in millionths of a degree, below 1000
// degrees, as microdegrees reads it: written from integers alone. The double
// of the same text differs from the exact value by far less than a
// millionth of a minute, and minutes of an exact value in millionths of a
// degree are a whole number of millionths, so printf's rounding of the
// double gives these very digits.
void formatMicrodegrees(std::uint32_t microdegrees, CoordinateField& field);
// The same for the value in the parts degreeParts gives.
void formatMicrodegrees(DegreeParts parts, CoordinateField& field);
// The same text as a string.
std::string formatDM(double v);
// A field's text rewritten in degree-minute form.
std::string convert2DM(std::string_view str);

// Minutes with six decimals, as printf's "%f" writes them; returns the end.
char* formatMinutes(char* p, char* end, double minutes);
