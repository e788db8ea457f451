// quilodump's stages for the benchmark's stage times (see stagetimes.h):
// reading the database, converting its records and writing the CSV file.
#pragma once

#include "stagetimes.h"

#include <array>

namespace stages {

enum class Stage { other, read, convert, write };

inline constexpr std::array<const char*, 4> names{"other", "read", "convert", "write"};

using stagetimes::enter;
inline void report(std::ostream& err) { stagetimes::report(err, names); }

}  // namespace stages
