// The stages the CSV reader marks for the benchmark's stage times (see
// stagetimes.h): a program that reads location CSV numbers its own stages so
// that these two are among them.
#pragma once

#include "stagetimes.h"

#include <cstddef>

namespace readstages {

constexpr std::size_t read = 1;   // reading the file's blocks
constexpr std::size_t parse = 2;  // checking and storing its lines

}  // namespace readstages
