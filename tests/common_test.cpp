/*
 * Checks the pieces that command-line programs share: console answers, default extensions, output
 * files that appear only once complete, and text in UTF-8 and in a one-byte character set. The
 * console and character tests compare returned values. The output-file tests run once per kind of
 * temporary file and look at the directory while an OutputFile is alive and again after it is
 * gone. One of them forks a child that dies by a signal, because a process must end before what it
 * leaves behind can be seen.
 */
#include "charset.h"
#include "console.h"
#include "outputfile.h"
#include "process.h"
#include "testutil.h"

#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(commonConsole, YesNoByFirstCharacter)
{
    // Only a leading n or N means no. An empty answer is yes, and so is " n", since the space is
    // the first character and is not skipped.
    for (const char* yes : {"", "y", "yes", "x", "Y", " n"})
        EXPECT_TRUE(console::isYes(yes)) << yes;
    for (const char* no : {"n", "N", "No", "nonsense"})
        EXPECT_FALSE(console::isYes(no)) << no;
}

TEST(commonConsole, AnswersAreWholeLines)
{
    // The three lines end in CR LF, LF and nothing, and none of that reaches the answer. Reading
    // past the end gives an empty answer again and again.
    std::istringstream in("first\r\nsecond line\nlast");
    EXPECT_EQ(console::readAnswer(in), "first");
    EXPECT_EQ(console::readAnswer(in), "second line");
    EXPECT_EQ(console::readAnswer(in), "last");
    EXPECT_EQ(console::readAnswer(in), "");
    EXPECT_EQ(console::readAnswer(in), "");
}

TEST(commonConsole, DefaultExtensionOnlyWithoutDot)
{
    EXPECT_EQ(console::withDefaultExtension("places", ".csv"), "places.csv");
    // The dot in the directory name counts, so no extension is added although the last part has
    // none.
    EXPECT_EQ(console::withDefaultExtension("dir.old/places", ".csv"), "dir.old/places");
    EXPECT_EQ(console::withDefaultExtension("", ".csv"), ".csv");
    EXPECT_TRUE(console::isOption("-h"));
    // A leading slash is enough, so an absolute path is taken for an option.
    EXPECT_TRUE(console::isOption("/data/x"));
    EXPECT_FALSE(console::isOption(""));
    EXPECT_FALSE(console::isOption("x-"));
}

// Both kinds of temporary file: the unnamed one the programs get here, and
// the named one they fall back to elsewhere.
struct TemporaryCase {
    const char* name;
    OutputFile::Temporary temporary;
    // An unnamed file has no directory entry, which leaves just the target: 1. A named one adds
    // its own: 2.
    std::size_t entriesWhileWriting;  // in the directory, the target included
};

std::ostream& operator<<(std::ostream& os, const TemporaryCase& c) { return os << c.name; }

class OutputFileTest : public ::testing::TestWithParam<TemporaryCase> {};

TEST_P(OutputFileTest, AppearsOnlyOnCommit)
{
    testutil::TempDir dir;
    dir.write("out.txt", "old");
    {
        // The inner block makes the destructor run before the last two checks, which would
        // otherwise see the file still open.
        OutputFile f(dir.file("out.txt"), GetParam().temporary);
        ASSERT_TRUE(f.isOpen());
        f.stream() << "new";
        EXPECT_EQ(dir.read("out.txt"), "old");
        EXPECT_EQ(dir.list().size(), GetParam().entriesWhileWriting);
        ASSERT_TRUE(f.commit()) << f.error();
    }
    EXPECT_EQ(dir.read("out.txt"), "new");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

TEST_P(OutputFileTest, UncommittedLeavesNothing)
{
    testutil::TempDir dir;
    dir.write("out.txt", "old");
    {
        OutputFile f(dir.file("out.txt"), GetParam().temporary);
        f.stream() << "partial";
    }
    EXPECT_EQ(dir.read("out.txt"), "old");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

// A process set up as the programs are, ended by SIGTERM in the middle of
// writing: the temporary file is gone and the status is the signal's.
TEST_P(OutputFileTest, EndingSignalLeavesNothing)
{
    testutil::TempDir dir;
    dir.write("out.txt", "old");
    // The child has its own copy of dir and must leave through _exit or the signal. Returning
    // would run the TempDir destructor and the rest of the tests a second time.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGTERM, SIG_DFL);
        process::prepare();
        OutputFile f(dir.file("out.txt"), GetParam().temporary);
        f.stream() << "partial" << std::flush;
        // Status 2 means the file was not in the expected state before the signal, and 3 that
        // raise returned. The parent prints the status if the child was not killed.
        if (!f.isOpen() || dir.list().size() != GetParam().entriesWhileWriting)
            ::_exit(2);
        ::raise(SIGTERM);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(dir.read("out.txt"), "old");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(common, OutputFileTest,
                         ::testing::Values(TemporaryCase{.name = "unnamed",
                                                         .temporary = OutputFile::Temporary::unnamedWherePossible,
                                                         .entriesWhileWriting = 1},
                                           TemporaryCase{.name = "named",
                                                         .temporary = OutputFile::Temporary::named,
                                                         .entriesWhileWriting = 2}),
                         testutil::byName);

TEST(commonOutputFile, SameFile)
{
    testutil::TempDir dir;
    dir.write("a", "x");
    // The same content as "a", so a comparison by bytes instead of identity would fail below.
    dir.write("other", "x");
    ASSERT_EQ(::link(dir.file("a").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.file("soft").c_str()), 0);
    EXPECT_TRUE(isSameFile(dir.file("a"), dir.path() + "/./a"));
    EXPECT_TRUE(isSameFile(dir.file("a"), dir.file("hard")));
    EXPECT_TRUE(isSameFile(dir.file("a"), dir.file("soft")));
    EXPECT_FALSE(isSameFile(dir.file("a"), dir.file("other")));
    EXPECT_FALSE(isSameFile(dir.file("a"), dir.file("missing")));
}

TEST(commonOutputFile, CannotCreateInMissingDirectoryOrOverDirectory)
{
    testutil::TempDir dir;
    EXPECT_FALSE(OutputFile(dir.file("missing/out.txt")).isOpen());
    EXPECT_FALSE(OutputFile(dir.path()).isOpen());
    // A link to itself can never be resolved, so opening has to fail without creating anything
    // beside it.
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_FALSE(OutputFile(dir.file("loop")).isOpen());
    EXPECT_EQ(dir.list(), std::vector<std::string>{"loop"});
}

// ---- The handheld's character set

struct Utf8Case {
    const char* name;
    std::string input;
    bool valid;
};

std::ostream& operator<<(std::ostream& os, const Utf8Case& c) { return os << c.name; }

class Utf8Check : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Check, WellFormed) { EXPECT_EQ(charset::isUtf8(GetParam().input), GetParam().valid); }

// The invalid cases sit just outside the limits: C1 BF would decode to U+007F, E0 9F BF to U+07FF
// and F0 8F BF BF to U+FFFF, which fit shorter forms. ED A0 80 would be U+D800, and F4 90 80 80 is
// one past the highest, F4 8F BF BF.
INSTANTIATE_TEST_SUITE_P(
    common, Utf8Check,
    ::testing::Values(Utf8Case{.name = "empty", .input = "", .valid = true},
                      Utf8Case{.name = "ascii", .input = "Home,1", .valid = true},
                      Utf8Case{.name = "two bytes", .input = "Z\xc3\xbcrich", .valid = true},
                      Utf8Case{.name = "three bytes", .input = "\xe2\x82\xac", .valid = true},
                      Utf8Case{.name = "four bytes", .input = "\xf0\x9f\x8c\x8d", .valid = true},
                      Utf8Case{.name = "highest", .input = "\xf4\x8f\xbf\xbf", .valid = true},
                      Utf8Case{.name = "latin-1 byte", .input = "Z\xfcrich", .valid = false},
                      Utf8Case{.name = "lone continuation", .input = "\x80", .valid = false},
                      Utf8Case{.name = "cut short at the end", .input = "Caf\xc3", .valid = false},
                      Utf8Case{.name = "cut short inside", .input = "\xe2\x82x", .valid = false},
                      Utf8Case{.name = "overlong two bytes", .input = "\xc1\xbf", .valid = false},
                      Utf8Case{.name = "overlong three bytes", .input = "\xe0\x9f\xbf", .valid = false},
                      Utf8Case{.name = "overlong four bytes", .input = "\xf0\x8f\xbf\xbf", .valid = false},
                      Utf8Case{.name = "surrogate", .input = "\xed\xa0\x80", .valid = false},
                      Utf8Case{.name = "past U+10FFFF", .input = "\xf4\x90\x80\x80", .valid = false},
                      Utf8Case{.name = "five-byte lead", .input = "\xf8\x88\x80\x80\x80", .valid = false}),
    testutil::byName);

// Every byte the set defines comes back from its UTF-8 form unchanged; the
// five it leaves undefined give no text at all.
TEST(commonCharset, EveryByteRoundTrips)
{
    for (int byte = 1; byte < 256; ++byte) {
        std::array<char, charset::maxUtf8Bytes> utf8{};
        // toUtf8 returns the end of what it wrote, so an undefined byte gives end equal to the
        // start and an empty text.
        const char* end = charset::toUtf8(static_cast<unsigned char>(byte), utf8.data());
        const std::string_view text(utf8.data(), static_cast<std::size_t>(end - utf8.data()));
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
            EXPECT_TRUE(text.empty()) << byte;
            continue;
        }
        ASSERT_TRUE(charset::isUtf8(text)) << byte;
        EXPECT_EQ(charset::isAscii(text), byte < 0x80) << byte;
        charset::Handheld h;
        charset::fromUtf8(text, h);
        EXPECT_EQ(h.text, std::string(1, static_cast<char>(byte))) << byte;
        // One byte of output has one entry, 0, even when its UTF-8 form took several bytes.
        EXPECT_EQ(h.from, std::vector<std::size_t>{0}) << byte;
    }
}

TEST(commonCharset, IsAsciiLooksAtEveryByte)
{
    // Forty characters with the high byte at each place in turn, so a check that works in blocks
    // cannot miss one in the middle or at the end.
    const std::string ascii(40, 'a');
    EXPECT_TRUE(charset::isAscii(ascii));
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string text = ascii;
        text[at] = '\x80';
        EXPECT_FALSE(charset::isAscii(text)) << at;
    }
}

}  // namespace
