#include "recordwindows.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

static_assert(pdb::recordSize <= pageSize);

RecordWindows::RecordWindows(const InputFile& file, std::uint64_t offset, std::size_t count)
    : file_(file), buffer_(pageSize + window), position_(offset / pageSize * pageSize),
      end_(offset + std::uint64_t{count} * pdb::recordSize), skip_(static_cast<std::size_t>(offset - position_))
{
}

std::span<const pdb::LocationRecord> RecordWindows::next()
{
    if (failed_ != 0 || position_ >= end_)
        return {};
    char* const to = buffer_.data() + pageSize;
    // The part of a record the last window ended in goes before this one.
    std::memmove(to - leftover_, to + read_ - leftover_, leftover_);
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(window, end_ - position_));
    const long got = file_.readAt(position_, to, wanted);
    if (got < 0 || static_cast<std::size_t>(got) < wanted) {
        failed_ = got < 0 ? errno : -1;
        return {};
    }
    position_ += wanted;
    read_ = wanted;
    // The records start after the bytes before the first, or with the part
    // of one kept from the window before.
    const char* first = to + skip_ - leftover_;
    const std::size_t bytes = leftover_ + wanted - skip_;
    const std::size_t count = bytes / pdb::recordSize;
    leftover_ = bytes - count * pdb::recordSize;
    skip_ = 0;
    static_assert(alignof(pdb::LocationRecord) == 1);
    return {reinterpret_cast<const pdb::LocationRecord*>(first), count};
}
