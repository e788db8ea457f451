/*
 * Charges the time between two enter() calls to the stage that was current, so the totals leave no
 * gap from the first call on.
 */
#include "stagetimes.h"

#ifdef QUILO_STAGE_TIMES

#include <array>
#include <chrono>

namespace stagetimes {

namespace {

using Clock = std::chrono::steady_clock;

struct Totals {
    std::array<Clock::duration, maxStages> spent{};
    std::size_t current = 0;
    Clock::time_point since = Clock::now();
};

Totals& totals()
{
    // Built at the first call, which starts the clock; earlier time is not counted.
    static Totals t;
    return t;
}

}  // namespace

void enter(std::size_t s)
{
    Totals& t = totals();
    const auto now = Clock::now();
    t.spent[t.current] += now - t.since;
    // A stage number out of range counts as stage 0.
    t.current = s < maxStages ? s : 0;
    t.since = now;
}

void report(std::ostream& err, std::span<const char* const> names)
{
    // Closes the running stage, so its time is in the totals.
    enter(0);
    for (std::size_t i = 0; i < names.size() && i < maxStages; ++i)
        err << "stage " << names[i] << ' ' << std::chrono::duration<double, std::milli>(totals().spent[i]).count()
            << " ms\n";
}

}  // namespace stagetimes

#else

namespace stagetimes {

void enter(std::size_t) {}
void report(std::ostream&, std::span<const char* const>) {}

}  // namespace stagetimes

#endif
