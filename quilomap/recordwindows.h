// The location records of a database read in part, a window at a time into
// one page-aligned buffer used again for each: a few pages touched however
// large the file, and every read page-aligned in memory and in the file.
#pragma once

#include "inputfile.h"
#include "pagebuffer.h"
#include "pdb.h"

#include <cstdint>
#include <span>

class RecordWindows {
public:
    // The count records at offset of the file.
    RecordWindows(const InputFile& file, std::uint64_t offset, std::size_t count);

    // The next records, valid until the next call; empty at the end, and
    // when the file could not be read or ends short of the records (failed()).
    std::span<const pdb::LocationRecord> next();
    // 0 when all went well; else the errno value of a failed read, or -1 for a file cut short.
    int failed() const { return failed_; }

private:
    static constexpr std::size_t window = 1 << 18;
    const InputFile& file_;
    PageBuffer buffer_;         // a page for a record split between windows, then the window
    std::uint64_t position_;    // the file offset of the next read, on a page
    std::uint64_t end_;         // the file offset after the last record
    std::size_t skip_;          // bytes of the next window before its first record
    std::size_t read_ = 0;      // bytes of the last window
    std::size_t leftover_ = 0;  // bytes of a split record at its end
    int failed_ = 0;
};
