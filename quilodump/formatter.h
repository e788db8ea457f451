// Turns one location record into one location CSV line.
#pragma once

#include "charset.h"
#include "pdb.h"

#include <cstddef>
#include <ostream>
#include <span>

// Room for the longest line: every text field at its full width, each
// character taking the most UTF-8 bytes, then the 13 bytes of separators,
// flags, DLS digit and line feed.
constexpr std::size_t lineExtras = 13;
constexpr std::size_t maxCsvLine =
    (sizeof(pdb::LocationRecord::name) + sizeof(pdb::LocationRecord::lat) + sizeof(pdb::LocationRecord::lon) +
     sizeof(pdb::LocationRecord::elev) + sizeof(pdb::LocationRecord::gmt)) *
        charset::maxUtf8Bytes +
    lineExtras;

// Copies the field's text up to its terminating zero to buff, stopping early
// at a comma or a control byte other than tab, which a CSV line cannot hold;
// the position after the last character copied. Bytes of 0x80 and above are
// written as the UTF-8 form of their handheld character, and the bytes the set
// leaves undefined are dropped. Never reads past the field's width; buff has
// room for the field's width in UTF-8 (charset::maxUtf8Bytes a byte), and
// bytes past the returned position may be overwritten.
char* copyToBuff(std::span<const char> field, char* buff);

// Writes the record as one CSV line, line feed included, at out, which has
// room for maxCsvLine bytes; the position after the line.
char* convertToCsv(const pdb::LocationRecord& rec, char* out);

// Writes the record as one CSV line to outFile.
void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile);
