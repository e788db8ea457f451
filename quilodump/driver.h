// The quilodump program: command line and dialogue around the record formatter.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The CSV file name for a stored database name: its last path component
// ('/' and '\' both separate) plus ".csv", so it always lands in the current directory.
std::string csvFileName(std::string_view storedName);

// Runs quilodump with its arguments (program name excluded); returns the exit status.
int runQuilodump(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
