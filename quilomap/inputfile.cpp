#include "inputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t block = 1 << 18;

// Reads the descriptor to its end into bytes; 0 or an errno value.
int readAll(int fd, std::string& bytes)
{
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + block);
        const ssize_t n = ::read(fd, bytes.data() + had, block);
        bytes.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n == 0)
            return 0;
        if (n < 0 && errno != EINTR)
            return errno;
    }
}

}  // namespace

InputFile::~InputFile()
{
    if (mapped_)
        ::munmap(const_cast<char*>(mapped_), mappedSize_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : mapped_(other.mapped_), mappedSize_(other.mappedSize_), read_(std::move(other.read_))
{
    other.mapped_ = nullptr;
}

int InputFile::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            mapped_ = static_cast<const char*>(at);
            mappedSize_ = static_cast<std::size_t>(st.st_size);
        }
    }
    if (!mapped_)
        error = readAll(fd, read_);
    ::close(fd);
    return error;
}

bool InputFile::read(std::istream& in)
{
    read_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
