// quilomap's inputs: location databases and location CSV files, told apart
// by their content, read into location records.
#pragma once

#include "pdb.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What an input's bytes are: a database by its header's type and creator, a
// CSV file when no byte is zero, and neither otherwise.
enum class InputKind { database, csv, neither };
InputKind kindOf(std::string_view bytes);

// Where an input's location records lie: held in memory, or, for a database
// of which only the first bytes were read, count records at offset in its file.
struct Records {
    std::span<const pdb::LocationRecord> held;
    std::uint64_t offset = 0;
    std::size_t count = 0;
    bool inFile() const { return held.size() != count; }
};

// What a database cut short while it is read is told with.
std::string_view truncatedMessage();

// Finds the location records of an input, in stored order, from its first
// bytes and its size: a database's where they lie, in bytes or past them in
// its file, a CSV file's (read whole) into csvRecords. A
// database is read as quilodump reads it and must be whole and agree with its
// header; a CSV file is checked line by line as quilopack checks it and its
// coordinates converted as quilopack converts them. Every problem is
// reported on err as "quilomap: NAME: ..." or "quilomap: NAME:LINE: ...";
// false when there was one (a warning alone leaves it true).
bool readInput(std::string_view name, std::string_view bytes, std::uint64_t size,
               std::vector<pdb::LocationRecord>& csvRecords, Records& records, std::ostream& err);
