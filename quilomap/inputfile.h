// An input file's bytes, read into a page-aligned buffer: whole, or a
// regular file's first bytes only, the rest then read on request or a part at
// a time where it lies. A regular file's buffer is taken once, at the size
// fstat gives; a pipe's or standard input's grows as it is read. Read, not
// mapped: a file that another process cuts short while it is read is then
// read short, where a mapping of it would end the program with SIGBUS.
#pragma once

#include "pagebuffer.h"

#include <cstdint>
#include <istream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept
        : buffer_(std::move(other.buffer_)), size_(other.size_), fileSize_(other.fileSize_),
          fd_(std::exchange(other.fd_, -1))
    {
    }

    // Reads the file, of a regular file its first most bytes only (the file
    // stays open for the rest); 0, or the errno value that stopped it.
    int open(const std::string& path, std::size_t most = std::numeric_limits<std::size_t>::max());
    // Reads what open left of the file; 0, or the errno value that stopped it.
    int readRest();
    // Reads the stream to its end; false on a read error.
    bool read(std::istream& in);

    // The bytes read, from the file's start.
    std::string_view bytes() const { return {buffer_.data(), size_}; }
    // The file's size: past bytes() where only its first bytes were read.
    std::uint64_t size() const { return whole() ? size_ : fileSize_; }
    bool whole() const { return fd_ < 0; }
    // Reads up to size bytes at offset of a file read in part, fewer only at
    // its end; the count, or -1 with errno set.
    long readAt(std::uint64_t offset, char* to, std::size_t size) const;

private:
    // Room for at least more bytes after the ones read, keeping them.
    void reserve(std::size_t more);
    // Reads from the descriptor until the buffer holds most bytes or the file ends.
    int readUpTo(std::size_t most);
    void close();

    PageBuffer buffer_;
    std::size_t size_ = 0;
    std::uint64_t fileSize_ = 0;
    int fd_ = -1;  // open while the file is read in part
};

// Raises the soft limit on open descriptors to the hard one: a database
// read in part stays open until the map is written, one descriptor each,
// and the usual soft limit of 1,024 would refuse a long list of them.
void allowOpenInputs();
