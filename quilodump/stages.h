// Stage times, for the benchmark. A build configured with
// -DQUILO_STAGE_TIMES=ON reports on standard error, after each run, how long
// quilodump spent reading the database, converting its records and writing
// the CSV file; in every other build enter() and report() do nothing.
#pragma once

#include <ostream>

namespace stages {

enum class Stage { other, read, convert, write };

// The time from here on counts against stage s, until the next enter().
void enter(Stage s);
// The totals so far, one line each.
void report(std::ostream& err);

}  // namespace stages
