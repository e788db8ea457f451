// An input file's bytes, read whole into a page-aligned buffer. A regular
// file's buffer is taken once, at the size fstat gives; a pipe's or standard
// input's grows as it is read. Read, not mapped: a file that another process
// cuts short while it is read is then read short, where a mapping of it would
// end the program with SIGBUS.
#pragma once

#include "pagebuffer.h"

#include <istream>
#include <string>
#include <string_view>

class InputFile {
public:
    // Reads the file; 0, or the errno value that stopped it.
    int open(const std::string& path);
    // Reads the stream to its end; false on a read error.
    bool read(std::istream& in);

    std::string_view bytes() const { return {buffer_.data(), size_}; }

private:
    // Room for at least more bytes after the ones read, keeping them.
    void reserve(std::size_t more);

    PageBuffer buffer_;
    std::size_t size_ = 0;
};
