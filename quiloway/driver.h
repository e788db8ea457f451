// The quiloway program: command line and dialogue around the waypoint scanner.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Runs quiloway with its arguments (program name excluded); returns the exit status.
int runQuiloway(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
