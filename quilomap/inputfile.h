// An input file's bytes: a regular file mapped into memory, so that its
// pages are shared with the system's cache rather than copied; anything else
// (a pipe, standard input) read whole.
#pragma once

#include <istream>
#include <string>
#include <string_view>

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;

    // Reads the file; 0, or the errno value that stopped it.
    int open(const std::string& path);
    // Reads the stream to its end; false on a read error.
    bool read(std::istream& in);

    std::string_view bytes() const
    {
        return mapped_ ? std::string_view(mapped_, mappedSize_) : std::string_view(read_);
    }

private:
    const char* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::string read_;
};
