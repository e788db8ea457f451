// The quilopack program: command line and dialogue around the reader and writer.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The database name and the file it goes to, from the output name given.
struct OutputNames {
    std::string databaseName;
    std::string fileName;
};
OutputNames deriveNames(std::string_view pdbFile);

// Runs quilopack with its arguments (program name excluded); returns the exit status.
int runQuilopack(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
