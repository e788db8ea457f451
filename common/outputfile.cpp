#include "outputfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A stream buffer over a file descriptor that remembers the first write error.
class OutputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), data_(1 << 16) { setp(data_.data(), data_.data() + data_.size()); }
    ~Buffer() override { closeFd(); }

    bool flushAll()
    {
        if (writeErrno_ == 0 && !drain())
            return false;
        return writeErrno_ == 0;
    }
    int closeFd()
    {
        if (fd_ < 0)
            return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }
    int writeErrno() const { return writeErrno_; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return drain() ? 0 : -1; }

    // A block as large as the buffer goes to the file directly, after what
    // is buffered, rather than being copied through the buffer.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n < static_cast<std::streamsize>(data_.size()))
            return std::streambuf::xsputn(s, n);
        if (!drain() || !writeAll(s, static_cast<std::size_t>(n)))
            return 0;
        return n;
    }

private:
    bool writeAll(const char* p, std::size_t left)
    {
        while (left > 0 && writeErrno_ == 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno != EINTR)
                    writeErrno_ = errno;
                continue;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return writeErrno_ == 0;
    }

    bool drain()
    {
        writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(data_.data(), data_.data() + data_.size());
        return writeErrno_ == 0;
    }

    int fd_;
    std::vector<char> data_;
    int writeErrno_ = 0;
};

namespace {

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path))
{
    struct stat st {};
    if (path_.empty() || path_.back() == '/' || (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return;
    std::string pattern = directoryOf(path_) + "." + baseOf(path_) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return;
    ::fchmod(fd, creationMode());
    tempPath_ = pattern;
    buffer_ = std::make_unique<Buffer>(fd);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

OutputFile::~OutputFile()
{
    if (buffer_ && !committed_) {
        buffer_->closeFd();
        ::unlink(tempPath_.c_str());
    }
}

bool OutputFile::isOpen() const { return buffer_ != nullptr; }

std::ostream& OutputFile::stream() { return *stream_; }

bool OutputFile::commit()
{
    if (!buffer_) {
        error_ = "not open";
        return false;
    }
    int err = 0;
    if (!buffer_->flushAll())
        err = buffer_->writeErrno();
    if (buffer_->closeFd() != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tempPath_.c_str(), path_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        error_ = std::strerror(err);
        ::unlink(tempPath_.c_str());
        committed_ = true;  // nothing left to clean up
        return false;
    }
    committed_ = true;
    return true;
}

bool OutputFile::commit(std::ostream& err)
{
    if (commit())
        return true;
    err << "Error: could not write " << path_ << ": " << error_ << '\n';
    return false;
}
