#include "charset.h"
#include "console.h"
#include "linereader.h"
#include "outputfile.h"
#include "process.h"
#include "testutil.h"

#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> pieces(const std::string& input)
{
    std::istringstream in(input);
    LineReader reader(in);
    std::vector<std::string> result;
    std::string_view piece;
    while (reader.next(piece))
        result.emplace_back(piece);
    EXPECT_FALSE(reader.failed());
    return result;
}

struct PieceCase {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& os, const PieceCase& c) { return os << c.name; }

class LineReaderTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(LineReaderTest, Pieces) { EXPECT_EQ(pieces(GetParam().input), GetParam().expected); }

const std::string x84(84, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(PieceCase{.name = "empty", .input = "", .expected = {}}, PieceCase{.name = "lines", .input = "a\nb\n", .expected = {"a\n", "b\n"}},
                      PieceCase{.name = "last line without line end", .input = "a\nb", .expected = {"a\n", "b"}},
                      PieceCase{.name = "crlf", .input = "a\r\nb\r\n", .expected = {"a\n", "b\n"}},
                      PieceCase{.name = "cr dropped before the cut", .input = "\r\r" + x84 + "\r\n", .expected = {x84, "\n"}},
                      PieceCase{.name = "long line in pieces", .input = x84 + "yz\n", .expected = {x84, "yz\n"}},
                      PieceCase{.name = "83 characters and line end fit", .input = std::string(83, 'x') + "\n", .expected = {std::string(83, 'x') + "\n"}},
                      PieceCase{.name = "ctrl-z ends input", .input = "a\nb\x1a" "c\nd\n", .expected = {"a\n", "b"}},
                      PieceCase{.name = "ctrl-z at line start", .input = "a\n\x1a" "b\n", .expected = {"a\n"}},
                      PieceCase{.name = "nul ends the text of its piece", .input = std::string("ab\0cd\nef\n", 9), .expected = {"ab", "ef\n"}},
                      PieceCase{.name = "blank lines", .input = "\n\n", .expected = {"\n", "\n"}},
                      PieceCase{.name = "cr inside a line", .input = "a\rb\n", .expected = {"ab\n"}},
                      PieceCase{.name = "several crs before the line feed", .input = "a\r\r\nb", .expected = {"a\n", "b"}},
                      PieceCase{.name = "83 characters and crlf fit", .input = std::string(83, 'x') + "\r\n", .expected = {std::string(83, 'x') + "\n"}},
                      PieceCase{.name = "84 characters then crlf", .input = x84 + "\r\ny\n", .expected = {x84, "\n", "y\n"}},
                      PieceCase{.name = "nul before crlf", .input = std::string("a\0b\r\nc\n", 7), .expected = {"a", "c\n"}},
                      PieceCase{.name = "lone cr at the end", .input = "a\r", .expected = {"a"}},
                      PieceCase{.name = "only a cr", .input = "\r", .expected = {}},
                      PieceCase{.name = "only crlf", .input = "\r\n", .expected = {"\n"}}),
    testutil::byName);

// Pieces around the end of the reader's buffer: the input is whole lines of
// filler up to `offset` bytes before the buffer's end, then the tail.
struct BoundaryCase {
    const char* name;
    std::size_t offset;
    std::string tail;
    std::vector<std::string> expected;  // the tail's pieces
};

std::ostream& operator<<(std::ostream& os, const BoundaryCase& c) { return os << c.name; }

class LineReaderBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(LineReaderBoundaryTest, Pieces)
{
    const BoundaryCase& c = GetParam();
    std::string input;
    std::vector<std::string> expected;
    const std::size_t fillerSize = LineReader::firstBufferSize - c.offset;
    while (input.size() < fillerSize) {
        const std::string line = std::string(std::min<std::size_t>(60, fillerSize - input.size() - 1), 'f') + "\n";
        input += line;
        expected.push_back(line);
    }
    ASSERT_EQ(input.size(), fillerSize);
    input += c.tail;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(pieces(input), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderBoundaryTest,
    ::testing::Values(
        BoundaryCase{.name = "line across the end", .offset = 10, .tail = std::string(30, 'y') + "\n", .expected = {std::string(30, 'y') + "\n"}},
        BoundaryCase{.name = "long line across the end", .offset = 40, .tail = std::string(100, 'y') + "\n", .expected = {std::string(84, 'y'), std::string(16, 'y') + "\n"}},
        BoundaryCase{.name = "line ends at the end", .offset = 4, .tail = "abc\n", .expected = {"abc\n"}},
        BoundaryCase{.name = "line feed first after the end", .offset = 84, .tail = x84 + "\n", .expected = {x84, "\n"}},
        BoundaryCase{.name = "83 characters then line feed after the end", .offset = 83, .tail = std::string(83, 'y') + "\n", .expected = {std::string(83, 'y') + "\n"}},
        BoundaryCase{.name = "cr last, line feed first after the end", .offset = 3, .tail = "ab\r\ncd\n", .expected = {"ab\n", "cd\n"}},
        BoundaryCase{.name = "crlf first after the end", .offset = 2, .tail = "ab\r\ncd\n", .expected = {"ab\n", "cd\n"}},
        BoundaryCase{.name = "cr at the end dropped before the cut", .offset = 50, .tail = std::string(50, 'y') + "\r" + std::string(34, 'y') + "z\n",
                     .expected = {std::string(84, 'y'), "z\n"}},
        BoundaryCase{.name = "nul first after the end", .offset = 1, .tail = std::string("a\0b\nc\n", 6), .expected = {"a", "c\n"}},
        BoundaryCase{.name = "ctrl-z first after the end", .offset = 2, .tail = "ab\x1a" "cd\n", .expected = {"ab"}},
        BoundaryCase{.name = "input ends at the end without line feed", .offset = 5, .tail = "abcde", .expected = {"abcde"}}),
    testutil::byName);

TEST(Console, YesNoByFirstCharacter)
{
    for (const char* yes : {"", "y", "yes", "x", "Y", " n"})
        EXPECT_TRUE(console::isYes(yes)) << yes;
    for (const char* no : {"n", "N", "No", "nonsense"})
        EXPECT_FALSE(console::isYes(no)) << no;
}

TEST(Console, AnswersAreWholeLines)
{
    std::istringstream in("first\r\nsecond line\nlast");
    EXPECT_EQ(console::readAnswer(in), "first");
    EXPECT_EQ(console::readAnswer(in), "second line");
    EXPECT_EQ(console::readAnswer(in), "last");
    EXPECT_EQ(console::readAnswer(in), "");
    EXPECT_EQ(console::readAnswer(in), "");
}

TEST(Console, DefaultExtensionOnlyWithoutDot)
{
    EXPECT_EQ(console::withDefaultExtension("places", ".csv"), "places.csv");
    EXPECT_EQ(console::withDefaultExtension("dir.old/places", ".csv"), "dir.old/places");
    EXPECT_EQ(console::withDefaultExtension("", ".csv"), ".csv");
    EXPECT_TRUE(console::isOption("-h"));
    EXPECT_TRUE(console::isOption("/data/x"));
    EXPECT_FALSE(console::isOption(""));
    EXPECT_FALSE(console::isOption("x-"));
}

// Both kinds of temporary file: the unnamed one the programs get here, and
// the named one they fall back to elsewhere.
struct TemporaryCase {
    const char* name;
    OutputFile::Temporary temporary;
    std::size_t entriesWhileWriting;  // in the directory, the target included
};

std::ostream& operator<<(std::ostream& os, const TemporaryCase& c) { return os << c.name; }

class OutputFileTest : public ::testing::TestWithParam<TemporaryCase> {};

TEST_P(OutputFileTest, AppearsOnlyOnCommit)
{
    testutil::TempDir dir;
    dir.write("out.txt", "old");
    {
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
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGTERM, SIG_DFL);
        process::prepare();
        OutputFile f(dir.file("out.txt"), GetParam().temporary);
        f.stream() << "partial" << std::flush;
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

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTest,
                         ::testing::Values(TemporaryCase{.name = "unnamed", .temporary = OutputFile::Temporary::unnamedWherePossible, .entriesWhileWriting = 1},
                                           TemporaryCase{.name = "named", .temporary = OutputFile::Temporary::named, .entriesWhileWriting = 2}),
                         testutil::byName);

TEST(OutputFile, SameFile)
{
    testutil::TempDir dir;
    dir.write("a", "x");
    dir.write("other", "x");
    ASSERT_EQ(::link(dir.file("a").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.file("soft").c_str()), 0);
    EXPECT_TRUE(isSameFile(dir.file("a"), dir.path() + "/./a"));
    EXPECT_TRUE(isSameFile(dir.file("a"), dir.file("hard")));
    EXPECT_TRUE(isSameFile(dir.file("a"), dir.file("soft")));
    EXPECT_FALSE(isSameFile(dir.file("a"), dir.file("other")));
    EXPECT_FALSE(isSameFile(dir.file("a"), dir.file("missing")));
}

TEST(OutputFile, CannotCreateInMissingDirectoryOrOverDirectory)
{
    testutil::TempDir dir;
    EXPECT_FALSE(OutputFile(dir.file("missing/out.txt")).isOpen());
    EXPECT_FALSE(OutputFile(dir.path()).isOpen());
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_FALSE(OutputFile(dir.file("loop")).isOpen());
    EXPECT_EQ(dir.list(), std::vector<std::string>{"loop"});
}

// The reader tells whether each piece held a byte of 0x80 or above, also for
// pieces built across the end of its buffer, after a CR or in long lines.
TEST(LineReaderAscii, MatchesEveryPiece)
{
    std::string input;
    for (std::size_t i = 0; input.size() < 3 * LineReader::bufferSize; ++i) {
        std::string line(i % 97, 'a' + static_cast<char>(i % 26));
        if (i % 5 == 0 && !line.empty())
            line[(i * 7) % line.size()] = '\xe9';
        input += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    for (const std::size_t at : {LineReader::bufferSize - 1, LineReader::bufferSize, 2 * LineReader::bufferSize + 1})
        input[at] = '\xfc';
    std::istringstream in(input);
    LineReader reader(in);
    std::string_view piece;
    std::size_t count = 0;
    while (reader.next(piece)) {
        EXPECT_EQ(reader.ascii(), charset::isAscii(piece)) << "piece " << count;
        ++count;
    }
    EXPECT_GT(count, 1000u);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Check,
    ::testing::Values(Utf8Case{.name = "empty", .input = "", .valid = true}, Utf8Case{.name = "ascii", .input = "Home,1", .valid = true},
                      Utf8Case{.name = "two bytes", .input = "Z\xc3\xbcrich", .valid = true}, Utf8Case{.name = "three bytes", .input = "\xe2\x82\xac", .valid = true},
                      Utf8Case{.name = "four bytes", .input = "\xf0\x9f\x8c\x8d", .valid = true}, Utf8Case{.name = "highest", .input = "\xf4\x8f\xbf\xbf", .valid = true},
                      Utf8Case{.name = "latin-1 byte", .input = "Z\xfcrich", .valid = false}, Utf8Case{.name = "lone continuation", .input = "\x80", .valid = false},
                      Utf8Case{.name = "cut short at the end", .input = "Caf\xc3", .valid = false}, Utf8Case{.name = "cut short inside", .input = "\xe2\x82x", .valid = false},
                      Utf8Case{.name = "overlong two bytes", .input = "\xc1\xbf", .valid = false},
                      Utf8Case{.name = "overlong three bytes", .input = "\xe0\x9f\xbf", .valid = false},
                      Utf8Case{.name = "overlong four bytes", .input = "\xf0\x8f\xbf\xbf", .valid = false},
                      Utf8Case{.name = "surrogate", .input = "\xed\xa0\x80", .valid = false}, Utf8Case{.name = "past U+10FFFF", .input = "\xf4\x90\x80\x80", .valid = false},
                      Utf8Case{.name = "five-byte lead", .input = "\xf8\x88\x80\x80\x80", .valid = false}),
    testutil::byName);

// Every byte the set defines comes back from its UTF-8 form unchanged; the
// five it leaves undefined give no text at all.
TEST(Charset, EveryByteRoundTrips)
{
    for (int byte = 1; byte < 256; ++byte) {
        std::array<char, charset::maxUtf8Bytes> utf8{};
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
        EXPECT_EQ(h.from, std::vector<std::size_t>{0}) << byte;
    }
}

TEST(Charset, IsAsciiLooksAtEveryByte)
{
    const std::string ascii(40, 'a');
    EXPECT_TRUE(charset::isAscii(ascii));
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string text = ascii;
        text[at] = '\x80';
        EXPECT_FALSE(charset::isAscii(text)) << at;
    }
}

}  // namespace
