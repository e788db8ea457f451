// The line of a byte of the block in hand, counted from the start of the
// input: a LF, a CR or a CR LF ends a line.
#pragma once

#include <cstddef>

namespace xml {

class LineCounter {
public:
    // The block [start, end) follows the last one; the byte at end may be read.
    void startBlock(const char* start, const char* end);
    // The block in hand is done with.
    void endBlock();

    // The line of the byte at `at`, in the block in hand. Counting goes on
    // from the byte asked for last, so bytes asked for in order cost one pass.
    std::size_t lineAt(const char* at);

private:
    const char* start_ = nullptr;
    const char* end_ = nullptr;
    std::size_t startLine_ = 1;      // the line of the block's first byte
    const char* counted_ = nullptr;  // lines are counted up to here
    std::size_t countedLine_ = 1;
    bool hasCR_ = false;    // the block holds a CR, or begins with the LF of a CR LF
    bool afterCR_ = false;  // the byte before the block is a CR
};

}  // namespace xml
