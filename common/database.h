// Reading a location database: finding its records and checking that the
// file holds them whole.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// What reading a database file can run into.
enum class DatabaseError {
    none,
    readFailed,    // the stream reported an error
    tooShort,      // no room for the header and the first record-list entry
    startPastEnd,  // the first record offset points past the end of the file
    truncated,     // the file ends inside a location record
};

// The location records a database's header counts against those its file
// holds, so that a file cut on a record boundary is told from a whole one.
struct RecordCount {
    std::size_t stated = 0;  // the header's record count less the leading records
    std::size_t held = 0;    // whole records from the first location to the end of the file
    std::size_t missing() const { return stated > held ? stated - held : 0; }
};

// Reads the header and the first list entry, then moves db to the first
// location record; storedName gets the database name stored in the header,
// count what the header states and the file holds.
DatabaseError findRecords(std::istream& db, std::string& storedName, RecordCount& count);
