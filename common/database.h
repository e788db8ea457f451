// Reading a location database: finding its records and checking that the
// file holds them whole.
#pragma once

#include <istream>
#include <ostream>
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

// Writes every whole record from db's position to its end as CSV lines.
DatabaseError copyRecords(std::istream& db, std::ostream& csv);
