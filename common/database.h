// Reading a location database: finding its records and checking that the
// file holds them whole.
#pragma once

#include "pdb.h"

#include <functional>
#include <istream>
#include <span>
#include <string>

// What reading a database file can run into.
enum class DatabaseError {
    none,
    readFailed,    // the stream reported an error
    tooShort,      // no room for the header and the first record-list entry
    startPastEnd,  // the first record offset points past the end of the file
    truncated,     // the file ends inside a location record
};

// Reads the header and the first list entry, then moves db to the first
// location record; storedName gets the database name stored in the header.
DatabaseError findRecords(std::istream& db, std::string& storedName);

// Records read at a time: each block is handed on before the next is read.
constexpr std::size_t recordsPerBlock = 512;

// Takes the records of one block; false stops the reading.
using RecordBlock = std::function<bool(std::span<const pdb::LocationRecord>)>;

// Reads every whole record from db's position to its end, a block at a time,
// and hands each block to use; truncated when the file ends inside a record
// (the whole records before it are handed on first).
DatabaseError readRecords(std::istream& db, const RecordBlock& use);
