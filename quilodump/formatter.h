// Turns one location record into one location CSV line.
#pragma once

#include "pdb.h"

#include <cstddef>
#include <ostream>
#include <span>
#include <string>

// Room for the longest line: every text field at its full width, the
// separators, the flags and the DLS digit.
constexpr std::size_t maxCsvLine = 100;
constexpr int maxDls = 6;

// Appends the field's text up to its terminating zero, stopping early at a
// comma or a control byte other than tab, which a CSV line cannot hold.
// Never reads past the field's width.
void copyToBuff(std::span<const char> field, std::string& outBuff);

// Writes the record as one CSV line, line feed included.
void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile);
