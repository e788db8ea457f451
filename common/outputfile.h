// An output file that appears only when complete: the data goes to a
// temporary file beside the target, which replaces the target on commit().
// Until then an existing file of that name is left as it was; a file that is
// not committed is removed.
//
// The temporary file has no name where the system allows it, so nothing is
// left even when the process is killed; it is linked under a hidden name just
// before the rename. A symbolic link as the target is followed: the file it
// points to is replaced and the link stays. An existing target that is not a
// regular file, or that the user may not write, is refused; a regular file
// keeps its permission bits, and its owner and group where they may be set.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>

// The size of the write buffer: a write of this many bytes or more goes to the
// file directly, with no copy; one of exactly this size from a page-aligned
// buffer keeps every write of the file page-aligned at both ends.
constexpr std::size_t outputBlockSize = 1 << 16;

class OutputFile {
public:
    // Named is the fallback where an unnamed file cannot be had; tests choose it.
    enum class Temporary { unnamedWherePossible, named };

    explicit OutputFile(std::string path, Temporary temporary = Temporary::unnamedWherePossible);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the target was refused or the temporary file could not be created.
    bool isOpen() const;
    std::ostream& stream();

    // Flushes, syncs, closes and renames over the target, then syncs the
    // directory; false with error() set on failure.
    bool commit();
    // The same, reporting a failure on err as "Error: could not write PATH: REASON".
    bool commit(std::ostream& err);
    const std::string& error() const { return error_; }

private:
    class Buffer;
    bool openUnnamed(const std::string& directory, mode_t mode);
    bool openNamed(const std::string& directory, mode_t mode);
    int linkUnnamed();
    void removeTemporary();

    std::string path_;      // the name given
    std::string target_;    // the file replaced: path_ with symbolic links followed
    std::string tempPath_;  // the temporary file's name; empty while it has none
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
    bool committed_ = false;
};

// True when both names lead to the same existing file (same device and inode).
bool isSameFile(const std::string& a, const std::string& b);
