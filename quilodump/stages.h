// quilodump's stages for the benchmark's stage times (see stagetimes.h):
// reading the database, converting its records and writing the CSV file.
#pragma once

#include "stagetimes.h"

#include <array>

namespace stages {

enum class Stage { other, read, convert, write };

inline void enter(Stage s) { stagetimes::enter(static_cast<std::size_t>(s)); }

inline void report(std::ostream& err)
{
    static constexpr std::array<const char*, 4> names{"other", "read", "convert", "write"};
    stagetimes::report(err, names);
}

}  // namespace stages
