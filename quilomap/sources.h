// quilomap's inputs: location databases and location CSV files, told apart
// by their content, read into location records.
#pragma once

#include "pdb.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What an input's bytes are: a database by its header's type and creator, a
// CSV file when no byte is zero, and neither otherwise.
enum class InputKind { database, csv, neither };
InputKind kindOf(std::string_view bytes);

// Finds the location records of an input's bytes, in stored order: a
// database's where they lie in bytes, a CSV file's read into csvRecords. A
// database is read as quilodump reads it and must be whole and agree with its
// header; a CSV file is checked line by line as quilopack checks it and its
// coordinates converted as quilopack converts them. Every problem is
// reported on err as "quilomap: NAME: ..." or "quilomap: NAME:LINE: ...";
// false when there was one (a warning alone leaves it true).
bool readInput(std::string_view name, std::string_view bytes, std::vector<pdb::LocationRecord>& csvRecords,
               std::span<const pdb::LocationRecord>& records, std::ostream& err);
