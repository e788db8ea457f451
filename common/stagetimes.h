// Stage times, for the benchmark. A build configured with
// -DQUILO_STAGE_TIMES=ON counts the time a program spends in each of its
// stages and reports it on standard error after the run; in every other build
// enter() and report() do nothing.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <type_traits>

namespace stagetimes {

constexpr std::size_t maxStages = 8;

// The time from here on counts against stage s (0 is everything else), until the next enter().
void enter(std::size_t s);
// The totals so far, a line a stage, named by names[s].
void report(std::ostream& err, std::span<const char* const> names);

// A program numbers its stages by an enum of its own, 0 being everything else.
template <typename Stage>
requires std::is_enum_v<Stage>
void enter(Stage s) { enter(static_cast<std::size_t>(s)); }

}  // namespace stagetimes
