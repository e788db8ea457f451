// The quilodump program: command line and dialogue around the record formatter.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The stored database name with every control byte (below 0x20, and 0x7F)
// turned into '_', fit for a file name and a terminal.
std::string printableName(std::string_view storedName);

// The CSV file name for a stored database name: its last path component
// ('/' and '\' both separate), made printable, plus ".csv", so it always
// lands in the current directory.
std::string csvFileName(std::string_view storedName);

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

// Runs quilodump with its arguments (program name excluded); returns the exit status.
int runQuilodump(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
