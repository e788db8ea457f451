/*
 * Keeps a running total of time for each stage when QUILO_STAGE_TIMES is defined; otherwise both
 * functions are empty. Entering a stage charges the time since the last switch to the stage being
 * left.
 */
#include "stages.h"

#ifdef QUILO_STAGE_TIMES

#include <array>
#include <chrono>

namespace stages {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::array<const char*, 4> names{"other", "read", "convert", "write"};

struct Totals {
    std::array<Clock::duration, names.size()> spent{};
    Stage current = Stage::other;
    Clock::time_point since = Clock::now();
};

Totals& totals()
{
    static Totals t;
    return t;
}

}  // namespace

void enter(Stage s)
{
    Totals& t = totals();
    const auto now = Clock::now();
    t.spent[static_cast<std::size_t>(t.current)] += now - t.since;
    t.current = s;
    t.since = now;
}

void report(std::ostream& err)
{
    // Charges the stretch still running to its stage, which would otherwise be missing from the
    // figures.
    enter(Stage::other);
    for (std::size_t i = 0; i < names.size(); ++i)
        err << "stage " << names[i] << ' '
            << std::chrono::duration<double, std::milli>(totals().spent[i]).count() << " ms\n";
}

}  // namespace stages

#else

namespace stages {

void enter(Stage) {}
void report(std::ostream&) {}

}  // namespace stages

#endif
