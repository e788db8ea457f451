// Helpers shared by the tests: a scratch directory, running a real binary,
// reading files whole and comparing bytes with a hex dump of both sides.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testutil {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names of the entries in the directory, sorted.
    std::vector<std::string> list() const;

private:
    std::string path_;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// How the program is started. Every signal has its default disposition in it,
// as a user's shell gives it.
struct RunOptions {
    std::string input{};            // standard input
    long fileSizeLimit = -1;        // RLIMIT_FSIZE in bytes
    long openFileLimit = -1;        // the soft RLIMIT_NOFILE, the hard one left as it is
    std::string outputPath{};       // standard output goes to this file when set, such as /dev/full
    bool outputPipeClosed = false;  // standard output is a pipe whose reading end is closed
    std::vector<int> closed{};      // descriptors among 0, 1 and 2 closed when the program starts
    bool unprivileged = false;      // run as user and group 65534 when started as root
};

// A program started in the background; wait() collects it.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
          const RunOptions& options = {});
    pid_t pid() const { return pid_; }
    RunResult wait();

private:
    TempDir io_;
    pid_t pid_ = -1;
};

// Runs the program in dir with the arguments, standard input from options.
RunResult run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
              const RunOptions& options = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// A test name made of a case's name: letters and digits kept, the rest '_'.
std::string caseName(std::string name);
// Names each case of a parameterized test by its `name` member.
inline constexpr auto byName = [](const auto& info) { return caseName(info.param.name); };

// The program's path from PATH, empty when it is not there. A directory that
// cannot be read or does not exist is passed over, as a shell does.
std::string findInPath(const std::string& program);

// Skips the test when a third-party tool is missing; fails it instead when
// QUILO_REQUIRE_THIRD_PARTY=1 says the tools are required.
void requireTool(bool present, std::string_view tool, std::string_view package);

// Equal bytes, or a failure showing a hex dump of both sides from the first difference.
::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual);

}  // namespace testutil
