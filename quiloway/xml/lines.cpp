#include "lines.h"

#include <cstdint>
#include <cstring>

namespace xml {

namespace {

// Line feeds in [from, to), counted in runs the compiler turns into vector code.
std::size_t countLineFeeds(const char* from, const char* to)
{
    // Most blocks of a file on one line have none at all.
    from = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    if (!from)
        return 0;
    std::size_t n = 0;
    // As long a run as a byte's count holds, in whole 16-byte steps: the sum
    // of each run costs as much as several steps.
    constexpr int runSize = 240;
    for (; to - from >= runSize; from += runSize) {
        std::uint8_t run = 0;
        for (int i = 0; i < runSize; ++i)
            run = static_cast<std::uint8_t>(run + (from[i] == '\n'));
        n += run;
    }
    for (; from != to; ++from)
        n += *from == '\n';
    return n;
}

}  // namespace

void LineCounter::startBlock(const char* start, const char* end)
{
    start_ = counted_ = start;
    end_ = end;
    countedLine_ = startLine_;
    hasCR_ = std::memchr(start, '\r', static_cast<std::size_t>(end - start)) != nullptr || (afterCR_ && *start == '\n');
}

void LineCounter::endBlock()
{
    startLine_ = lineAt(end_);
    afterCR_ = end_[-1] == '\r';
}

std::size_t LineCounter::lineAt(const char* at)
{
    if (at < counted_) {
        counted_ = start_;
        countedLine_ = startLine_;
    }
    if (!hasCR_) {
        countedLine_ += countLineFeeds(counted_, at);
    } else {
        // A CR ends a line, and so does a LF that does not follow a CR.
        bool cr = counted_ == start_ ? afterCR_ : counted_[-1] == '\r';
        for (const char* byte = counted_; byte != at; ++byte) {
            countedLine_ += *byte == '\r' || (*byte == '\n' && !cr);
            cr = *byte == '\r';
        }
    }
    counted_ = at;
    return countedLine_;
}

}  // namespace xml
