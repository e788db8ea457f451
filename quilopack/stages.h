// quilopack's stages for the benchmark's stage times (see stagetimes.h):
// reading its input, parsing and converting it, sorting and writing.
#pragma once

#include "readstages.h"
#include "stagetimes.h"

#include <array>

namespace stages {

// The reader in common/ marks read and parse by their numbers there.
enum class Stage { other, read = readstages::read, parse = readstages::parse, sort, write };

inline constexpr std::array<const char*, 5> names{"other", "read", "parse/convert", "sort", "write"};

using stagetimes::enter;
inline void report(std::ostream& err) { stagetimes::report(err, names); }

}  // namespace stages
