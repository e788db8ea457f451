// Turns one location record into one location CSV line.
#pragma once

#include "charset.h"
#include "pdb.h"

#include <cstddef>
#include <ostream>

// Room for the longest line: every text field at its full width, each
// character taking the most UTF-8 bytes, then the 13 bytes of separators,
// flags, DLS digit and line feed.
constexpr std::size_t lineExtras = 13;
constexpr std::size_t maxCsvLine =
    (sizeof(pdb::LocationRecord::name) + sizeof(pdb::LocationRecord::lat) + sizeof(pdb::LocationRecord::lon) +
     sizeof(pdb::LocationRecord::elev) + sizeof(pdb::LocationRecord::gmt)) *
        charset::maxUtf8Bytes +
    lineExtras;

// Writes the record as one CSV line, line feed included, at out, which has
// room for maxCsvLine bytes; the position after the line.
char* convertToCsv(const pdb::LocationRecord& rec, char* out);
// The same for the record whose pdb::recordSize bytes are at record.
char* convertToCsv(const char* record, char* out);

// Writes the record as one CSV line to outFile.
void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile);
