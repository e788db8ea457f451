/*
 * Runs real programs under controlled conditions and turns what they did into values a test can
 * compare. Child writes the input into its own TempDir, forks, and the new process sets up
 * descriptors, signals, limits and user before execv. Child::wait() then reaps it and reads the
 * output files back, and run() does both in one call. The remaining helpers find tools, skip or
 * fail tests, and explain byte differences.
 */
#include "testutil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testutil {

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "quilo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken away its own rights to the directory, which would stop the removal.
    // The error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const { writeFile(file(name), bytes); }

std::string TempDir::read(const std::string& name) const { return readFile(file(name)); }

bool TempDir::exists(const std::string& name) const { return fs::exists(file(name)); }

std::vector<std::string> TempDir::list() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, with no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Child::Child(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
             const RunOptions& options)
{
    const std::string inPath = io_.file("in"), outPath = io_.file("out"), errPath = io_.file("err");
    writeFile(inPath, options.input);
    int pipeEnds[2] = {-1, -1};
    // pid_ is still -1 on this return, so wait() reports status -1.
    if (options.outputPipeClosed && ::pipe(pipeEnds) != 0)
        return;

    pid_ = ::fork();
    // The parent comes here, and so does a failed fork with -1. The parent drops both pipe ends,
    // since a reading end left open would keep the child's writes from failing.
    if (pid_ != 0) {
        if (pipeEnds[0] >= 0) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        return;
    }
    const std::string& outName = options.outputPath.empty() ? outPath : options.outputPath;
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out =
        options.outputPipeClosed ? pipeEnds[1] : ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The files are opened before chdir, so a relative outputPath belongs to the caller's
    // directory, while a relative program is looked up from dir. Status 126 means the set-up
    // failed, 127 that execv did.
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0)
        ::_exit(126);
    if (options.outputPipeClosed)
        ::close(pipeEnds[0]);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const int fd : options.closed)
        ::close(fd);
    // Ignored signals and the signal mask survive execv, so both are reset here.
    for (int sig = 1; sig < NSIG; ++sig)
        ::signal(sig, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (rlimit files{}; options.openFileLimit >= 0 && ::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = static_cast<rlim_t>(options.openFileLimit);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Groups go before the user, because after setuid the process may no longer change them. The
    // files in io_ are already open, as its directory admits only its owner.
    constexpr uid_t nobody = 65534;
    if (options.unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

RunResult Child::wait()
{
    RunResult result;
    int wstatus = 0;
    // A program killed by signal 9 gives 128 + 9 = 137.
    if (pid_ > 0 && ::waitpid(pid_, &wstatus, 0) == pid_)
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    pid_ = -1;
    // With outputPath or a closed pipe no "out" file is created, and result.out stays empty.
    result.out = readFile(io_.file("out"));
    result.err = readFile(io_.file("err"));
    return result;
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
              const RunOptions& options)
{
    return Child(program, args, dir, options).wait();
}

namespace {

std::string hexDump(const std::string& bytes, std::size_t from)
{
    std::ostringstream s;
    // Rounds down to a row of 16 and shows at most eight rows: from 37 starts at 32 and stops
    // before 160.
    const std::size_t start = from / 16 * 16;
    const std::size_t stop = std::min(bytes.size(), start + 16 * 8);
    char line[32];
    for (std::size_t row = start; row < stop; row += 16) {
        std::snprintf(line, sizeof line, "%08zx:", row);
        s << line;
        for (std::size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
            std::snprintf(line, sizeof line, " %02x", static_cast<unsigned char>(bytes[i]));
            s << line;
        }
        s << '\n';
    }
    if (stop < bytes.size())
        s << "...\n";
    return s.str();
}

}  // namespace

std::string findInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + program;
        std::error_code error;
        // Empty and relative PATH entries are passed over.
        if (dir.starts_with('/') && fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

namespace {

bool thirdPartyRequired()
{
    const char* value = std::getenv("QUILO_REQUIRE_THIRD_PARTY");
    return value && std::string_view(value) == "1";
}

}  // namespace

void requireTool(bool present, std::string_view tool, std::string_view package)
{
    if (present)
        return;
    // FAIL and GTEST_SKIP return from this function only; called from SetUp, they also keep the
    // test body from running.
    if (thirdPartyRequired())
        FAIL() << tool << " is missing (Debian package " << package << ") and QUILO_REQUIRE_THIRD_PARTY=1";
    GTEST_SKIP() << tool << " is missing: apt-get install " << package;
}

std::string caseName(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // When one side is a prefix of the other, the offset is the shorter size: "abc" against "abcd"
    // gives 3.
    const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const std::size_t at = static_cast<std::size_t>(diff.first - expected.begin());
    return ::testing::AssertionFailure() << "bytes differ at offset " << at << " (sizes " << expected.size() << " and "
                                         << actual.size() << ")\nexpected:\n"
                                         << hexDump(expected, at) << "actual:\n"
                                         << hexDump(actual, at);
}

}  // namespace testutil
