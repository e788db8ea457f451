#include "inputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first room for an input of unknown size, and the least it grows by.
constexpr std::size_t firstRoom = 1 << 16;

}  // namespace

InputFile::~InputFile() { close(); }

void InputFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void InputFile::reserve(std::size_t more)
{
    if (buffer_.size() - size_ >= more)
        return;
    PageBuffer bigger(std::max(size_ + more, 2 * buffer_.size()));
    if (size_ > 0)
        std::memcpy(bigger.data(), buffer_.data(), size_);
    buffer_ = std::move(bigger);
}

int InputFile::readUpTo(std::size_t most)
{
    while (size_ < most) {
        reserve(1);
        const std::size_t room = std::min(buffer_.size() - size_, most - size_);
        const ssize_t n = ::read(fd_, buffer_.data() + size_, room);
        if (n == 0) {
            close();
            return 0;
        }
        if (n > 0)
            size_ += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

int InputFile::open(const std::string& path, std::size_t most)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return errno;
    // One byte past a regular file's size, so that the read that finds its
    // end has room and the buffer is not copied. Pages not read into are
    // never touched and cost nothing.
    struct stat st {};
    const bool sized = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    fileSize_ = sized ? static_cast<std::uint64_t>(st.st_size) : 0;
    reserve(sized ? static_cast<std::size_t>(st.st_size) + 1 : firstRoom);
    // Only a regular file of known size is read in part: its rest is read where it lies.
    const int error = readUpTo(sized ? most : std::numeric_limits<std::size_t>::max());
    if (error != 0 || (!whole() && size_ >= fileSize_))
        close();
    return error;
}

int InputFile::readRest() { return whole() ? 0 : readUpTo(std::numeric_limits<std::size_t>::max()); }

long InputFile::readAt(std::uint64_t offset, char* to, std::size_t size) const
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, to + got, size - got, static_cast<off_t>(offset + got));
        if (n == 0)
            break;
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return -1;
    }
    return static_cast<long>(got);
}

bool InputFile::read(std::istream& in)
{
    reserve(firstRoom);
    for (;;) {
        reserve(1);
        in.read(buffer_.data() + size_, static_cast<std::streamsize>(buffer_.size() - size_));
        size_ += static_cast<std::size_t>(in.gcount());
        if (!in)
            return !in.bad();
    }
}

void allowOpenInputs()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
