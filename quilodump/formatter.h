// Turns one location record into one location CSV line.
#pragma once

#include "pdb.h"

#include <cstddef>
#include <ostream>
#include <span>

// Room for the longest line: every text field at its full width, the
// separators, the flags and the DLS digit.
constexpr std::size_t maxCsvLine = 100;
constexpr int maxDls = 6;

// Copies the field's text up to its terminating zero to buff, stopping early
// at a comma or a control byte other than tab, which a CSV line cannot hold;
// the position after the last character copied. Never reads past the field's
// width.
char* copyToBuff(std::span<const char> field, char* buff);

// Writes the record as one CSV line, line feed included.
void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile);
