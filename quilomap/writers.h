// The writers of the three formats, each over the places one at a time.
#pragma once

#include "place.h"

#include <functional>
#include <ostream>
#include <string_view>

// Gives the next place to write; false when there is none.
using NextPlace = std::function<bool(Place&)>;

// Each writes the places as a whole file of its format; creator names the program.
void writeGpx(std::ostream& out, const NextPlace& next, std::string_view creator);
void writeKml(std::ostream& out, const NextPlace& next);
void writeGeojson(std::ostream& out, const NextPlace& next);
