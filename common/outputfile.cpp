#include "outputfile.h"

#include "console.h"
#include "pagebuffer.h"
#include "process.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

// A stream buffer over a file descriptor that remembers the first write error.
// Its room starts on a page, so each full buffer is written from there.
class OutputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), data_(outputBlockSize) { setp(data_.data(), data_.data() + data_.size()); }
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
    int fd() const { return fd_; }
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
    PageBuffer data_;
    int writeErrno_ = 0;
};

namespace {

constexpr int maxLinks = 40;       // symbolic links followed before the target counts as a loop
constexpr int maxLinkNames = 100;  // hidden names tried for the unnamed file before giving up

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

// The path with every symbolic link at its end followed, a link that leads
// nowhere included (its target is what gets created); empty for a loop.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < maxLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) == target.size())
            return {};
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : directoryOf(path) + target;
    }
    return {};
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Syncs the directory holding a file just renamed into it, so the new name
// survives a power cut. A file system that cannot sync directories says EINVAL.
int syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

OutputFile::OutputFile(std::string path, Temporary temporary) : path_(std::move(path))
{
    if (path_.empty() || path_.back() == '/')
        return;
    target_ = followLinks(path_);
    if (target_.empty())
        return;
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0))
        return;

    const std::string directory = directoryOf(target_);
    const mode_t mode = exists ? st.st_mode & 07777 : creationMode();
    if (!(temporary == Temporary::unnamedWherePossible && openUnnamed(directory, mode)) && !openNamed(directory, mode))
        return;
    if (exists) {
        // Owner and group first: changing them clears the set-user-ID and set-group-ID bits.
        [[maybe_unused]] const int kept = ::fchown(buffer_->fd(), st.st_uid, st.st_gid);
        ::fchmod(buffer_->fd(), mode);
    }
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

bool OutputFile::openUnnamed(const std::string& directory, mode_t mode)
{
#ifdef O_TMPFILE
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // Linking it later goes through /proc; without /proc take a named file now.
    if (::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) != 0) {
        ::close(fd);
        return false;
    }
    buffer_ = std::make_unique<Buffer>(fd);
    return true;
#else
    (void)directory;
    (void)mode;
    return false;
#endif
}

bool OutputFile::openNamed(const std::string& directory, mode_t mode)
{
    std::string pattern = directory + "." + baseOf(target_) + ".XXXXXX";
    const process::EndingSignalsHeld held;  // the name is known to the handler before a signal can come
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    tempPath_ = std::move(pattern);
    process::removeOnSignal(tempPath_.c_str());
    buffer_ = std::make_unique<Buffer>(fd);
    return true;
}

// Gives the unnamed file a hidden name beside the target; 0 or an errno value.
int OutputFile::linkUnnamed()
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(buffer_->fd());
    const std::string stem = directoryOf(target_) + "." + baseOf(target_) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < maxLinkNames; ++attempt) {
        std::string name = stem + std::to_string(attempt);
        int rc = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (rc != 0 && errno != EEXIST)
            rc = ::linkat(buffer_->fd(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
        if (rc == 0) {
            tempPath_ = std::move(name);
            process::removeOnSignal(tempPath_.c_str());
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

void OutputFile::removeTemporary()
{
    buffer_->closeFd();
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        process::removeOnSignal(nullptr);
        tempPath_.clear();
    }
}

OutputFile::~OutputFile()
{
    if (buffer_ && !committed_)
        removeTemporary();
}

bool OutputFile::isOpen() const { return stream_ != nullptr; }

std::ostream& OutputFile::stream() { return *stream_; }

bool OutputFile::commit()
{
    if (!isOpen()) {
        error_ = "not open";
        return false;
    }
    committed_ = true;  // from here on this function cleans up
    int err = 0;
    if (!buffer_->flushAll())
        err = buffer_->writeErrno();
    if (err == 0 && ::fsync(buffer_->fd()) != 0)
        err = errno;
    // No signal between naming the file and renaming it: either the old file
    // stays and the new one is gone, or the new one is in place.
    const process::EndingSignalsHeld held;
    if (err == 0 && tempPath_.empty())
        err = linkUnnamed();
    if (buffer_->closeFd() != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tempPath_.c_str(), target_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        error_ = std::strerror(err);
        removeTemporary();
        return false;
    }
    process::removeOnSignal(nullptr);
    tempPath_.clear();
    if (const int synced = syncDirectory(directoryOf(target_)); synced != 0) {
        error_ = std::strerror(synced);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::ostream& err)
{
    if (commit())
        return true;
    console::fail(err, console::couldNotWrite, path_ + ": " + error_);
    return false;
}

bool isSameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
