#include "console.h"
#include "linereader.h"
#include "outputfile.h"
#include "testutil.h"

#include <sstream>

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
    ::testing::Values(PieceCase{"empty", "", {}}, PieceCase{"lines", "a\nb\n", {"a\n", "b\n"}},
                      PieceCase{"last line without line end", "a\nb", {"a\n", "b"}},
                      PieceCase{"crlf", "a\r\nb\r\n", {"a\n", "b\n"}},
                      PieceCase{"cr dropped before the cut", "\r\r" + x84 + "\r\n", {x84, "\n"}},
                      PieceCase{"long line in pieces", x84 + "yz\n", {x84, "yz\n"}},
                      PieceCase{"83 characters and line end fit", std::string(83, 'x') + "\n", {std::string(83, 'x') + "\n"}},
                      PieceCase{"ctrl-z ends input", "a\nb\x1a" "c\nd\n", {"a\n", "b"}},
                      PieceCase{"ctrl-z at line start", "a\n\x1a" "b\n", {"a\n"}},
                      PieceCase{"nul ends the text of its piece", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
                      PieceCase{"blank lines", "\n\n", {"\n", "\n"}}),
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

TEST(OutputFile, AppearsOnlyOnCommit)
{
    testutil::TempDir dir;
    dir.write("out.txt", "old");
    {
        OutputFile f(dir.file("out.txt"));
        ASSERT_TRUE(f.isOpen());
        f.stream() << "new";
        EXPECT_EQ(dir.read("out.txt"), "old");
        ASSERT_TRUE(f.commit()) << f.error();
    }
    EXPECT_EQ(dir.read("out.txt"), "new");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, UncommittedLeavesNothing)
{
    testutil::TempDir dir;
    dir.write("out.txt", "old");
    {
        OutputFile f(dir.file("out.txt"));
        f.stream() << "partial";
    }
    EXPECT_EQ(dir.read("out.txt"), "old");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, CannotCreateInMissingDirectoryOrOverDirectory)
{
    testutil::TempDir dir;
    EXPECT_FALSE(OutputFile(dir.file("missing/out.txt")).isOpen());
    EXPECT_FALSE(OutputFile(dir.path()).isOpen());
}

}  // namespace
