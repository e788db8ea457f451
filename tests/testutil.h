// Helpers shared by the tests: a scratch directory, running a real binary,
// reading files whole and comparing bytes with a hex dump of both sides.
#pragma once

#include <gtest/gtest.h>

#include <string>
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

struct RunOptions {
    std::string input;           // standard input
    long fileSizeLimit = -1;     // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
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

// Equal bytes, or a failure showing a hex dump of both sides from the first difference.
::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual);

}  // namespace testutil
