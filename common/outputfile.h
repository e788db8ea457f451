// An output file that appears only when complete: the data goes to a
// temporary file beside the target, which replaces the target on commit().
// Until then an existing file of that name is left as it was; a file that is
// not committed is removed.
#pragma once

#include <memory>
#include <ostream>
#include <string>

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the temporary file could not be created.
    bool isOpen() const;
    std::ostream& stream();

    // Flushes, closes and renames over the target; false with error() set on failure.
    bool commit();
    // The same, reporting a failure on err as "Error: could not write PATH: REASON".
    bool commit(std::ostream& err);
    const std::string& error() const { return error_; }

private:
    class Buffer;
    std::string path_;
    std::string tempPath_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
    bool committed_ = false;
};
