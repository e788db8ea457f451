// The degree-minute text of a coordinate, as printf would write it.
#pragma once

#include "number.h"

#include <string>
#include <string_view>

// Writes the degree-minute text of a coordinate value into field: "%.0f:%f",
// cut to pdb::maxCoordinate characters, trailing zeros trimmed, zero-filled.
void formatDM(double v, CoordinateField& field);
// The same text as a string.
std::string formatDM(double v);
// A field's text rewritten in degree-minute form.
std::string convert2DM(std::string_view str);

// Minutes with six decimals, as printf's "%f" writes them; returns the end.
char* formatMinutes(char* p, char* end, double minutes);
