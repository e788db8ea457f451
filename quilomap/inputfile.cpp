#include "inputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first room for an input of unknown size, and the least it grows by.
constexpr std::size_t firstRoom = 1 << 16;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

void InputFile::reserve(std::size_t more)
{
    if (buffer_.size() - size_ >= more)
        return;
    PageBuffer bigger(std::max(size_ + more, 2 * buffer_.size()));
    if (size_ > 0)
        std::memcpy(bigger.data(), buffer_.data(), size_);
    buffer_ = std::move(bigger);
}

int InputFile::open(const std::string& path)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    // One byte past a regular file's size, so that the read that finds its
    // end has room and the buffer is not copied.
    struct stat st {};
    const bool sized = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    reserve(sized ? static_cast<std::size_t>(st.st_size) + 1 : firstRoom);
    for (;;) {
        reserve(1);
        const ssize_t n = ::read(fd.get(), buffer_.data() + size_, buffer_.size() - size_);
        if (n == 0)
            return 0;
        if (n > 0)
            size_ += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return errno;
    }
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
