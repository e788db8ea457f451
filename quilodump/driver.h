// The quilodump program: command line, dialogue, the CSV file's name and its
// writing, around the database reader.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The stored database name in UTF-8, converted from the handheld's set as
// the records are (its undefined bytes dropped), with every control byte
// (below 0x20, and 0x7F) turned into '_': fit for a file name and a terminal.
std::string printableName(std::string_view storedName);

// The CSV file name for a stored database name: its last path component
// ('/' and '\' both separate), made printable, plus ".csv", so it always
// lands in the current directory.
std::string csvFileName(std::string_view storedName);

// Runs quilodump with its arguments (program name excluded); returns the exit status.
int runQuilodump(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
