// The quilomap program: its command line, the inputs it reads and the map
// file it writes.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Runs quilomap with its arguments (program name excluded); returns the exit
// status: 0 when done, 1 when an input or the output failed, 2 for a wrong
// command line.
int runQuilomap(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
