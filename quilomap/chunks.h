// Text gathered in memory and written to a stream in whole blocks.
#pragma once

#include "outputfile.h"
#include "pagebuffer.h"

#include <cstddef>
#include <cstring>
#include <ostream>

// Text gathered for a stream and written in blocks: the writers build each
// place at a cursor in memory, which is faster than many small writes to a stream.
class Chunks {
public:
    // Room after the cursor that a writer may fill before next(): more than
    // one place's text at its longest.
    static constexpr std::size_t room = 4096;

    explicit Chunks(std::ostream& out) : out_(out), data_(blockSize + room) {}
    ~Chunks() { flush(at_); }
    Chunks(const Chunks&) = delete;
    Chunks& operator=(const Chunks&) = delete;

    // Where the next text goes: room bytes are free from here.
    char* cursor() { return data_.data(); }
    // The text is written up to p; returns where the next text goes. Once a
    // block is full it is written, whole: the file then grows by whole pages,
    // which the system takes faster than writes that end inside one.
    char* next(char* p)
    {
        at_ = p;
        const auto used = static_cast<std::size_t>(p - data_.data());
        if (used >= blockSize) {
            out_.write(data_.data(), blockSize);
            std::memmove(data_.data(), data_.data() + blockSize, used - blockSize);
            at_ = data_.data() + (used - blockSize);
        }
        return at_;
    }

private:
    // Whole blocks of the output file's own size, from a page-aligned buffer,
    // go to the file directly and are copied fastest by the system.
    static constexpr std::size_t blockSize = outputBlockSize;
    void flush(char* p) { out_.write(data_.data(), p - data_.data()); }
    std::ostream& out_;
    PageBuffer data_;
    char* at_ = data_.data();
};
