// Faults from outside, on the real binaries: outputs that cannot be written,
// inputs that are unusable, cut short, huge or full of NUL bytes, and names at
// and past the 100-character buffers.
#include "pdb.h"
#include "testutil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testutil::TempDir;

using testutil::byName;

// The last bytes of a text, for messages about texts of a megabyte.
std::string tail(const std::string& text) { return text.substr(text.size() - std::min<std::size_t>(text.size(), 200)); }

// Counts overlapping matches too, because the search goes on one character after the last hit:
// "aa" is found twice in "aaa". The part must not be empty, as that matches at each position and
// gives the size plus one.
std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// These texts are compared character for character with what the programs print, so a change of
// wording there has to be made here as well. The banners go to standard output.
const std::string packBanner = "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n";
const std::string wayBanner = "Convert a EasyGPS GPX format file to Palm OS Quilo CSV format file.\n";
// Begins with a newline, which leaves a blank line between the last error report and this advice.
// quilopack prints it on standard output together with the reports, not on standard error.
const std::string fixErrors = "\nFix error(s) and run quilopack.exe again.\n";
const std::string tooLong = "Error: file name longer than 99 characters: ";
// Taken from the C library instead of being spelled out, so the expected message follows the
// system's own wording for a file that grew past its limit.
const std::string tooBig = std::strerror(EFBIG);
const std::string megabyte(1 << 20, 'x');

// Nine fields in 29 characters, without a line end. Callers add the newline themselves, and
// CsvCutAtEveryLength depends on its absence when it cuts exactly behind the last field.
const std::string csvLine = "Home,38.5,N,77.0,W,17 m,5,W,4";
// The negative longitude comes out as 77.0365,W in the CSV. The opening tag ends in a quote and a
// bracket, a pair GpxCutAtEveryLength searches for, so an earlier attribute ending the same way
// would shift its offsets.
const std::string gpxWaypoint =
    "<wpt lat=\"38.8977\" lon=\"-77.0365\">\n<desc>White House</desc>\n<ele>17.5</ele>\n</wpt>\n";
std::string gpxFile(const std::string& waypoints) { return "<gpx>\n" + waypoints + "</gpx>\n"; }

// Three entries of 8 bytes come on top of those for the locations, so a database without any is
// still 104 + 24 = 128 bytes. One location gives 104 + 32 + 70 = 206, two give 284 and three 362.
std::size_t databaseSize(std::size_t locations) { return 104 + 8 * (3 + locations) + 70 * locations; }

// A database of three places, built by the real quilopack.
const std::string& builtDatabase()
{
    // The static makes quilopack run once, at the first call, and later calls share the bytes.
    // That first call can come from a parameter list, before a test body runs. A test that wants
    // to alter the database must take a copy.
    static const std::string bytes = [] {
        TempDir dir;
        // The last place has an empty elevation, so the database also covers a field without a
        // value. The second argument below becomes both the database name and, with .pdb added,
        // the file name.
        dir.write("in.csv", "Home,38.5,N,77.0,W,17 m,5,W,4\nWork,1,S,2,E,3 m,0,E,0\nZoo,10,N,20,W,,1,E,6\n");
        const auto r = testutil::run(QUILOPACK_BIN, {"in", "Places"}, dir.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return dir.read("Places.pdb");
    }();
    return bytes;
}

// A small input each program reads without complaint.
std::string usableInput(const std::string& program)
{
    // The paths are compared as text, so a case has to pass one of the _BIN macros unchanged. Any
    // other path, such as that of a copied program, falls through to the database meant for
    // quilodump.
    if (program == QUILOPACK_BIN)
        return csvLine + "\n";
    if (program == QUILOWAY_BIN)
        return gpxFile(gpxWaypoint);
    return builtDatabase();
}

// ---- output that cannot be written completely

struct LimitCase {
    // Printed when a case fails and, through byName, used to build the test's name, so it must
    // differ within one instantiation.
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string inputFile;
    std::string input;
    // The name as the program itself prints it, with the extension it added, because the expected
    // error message is put together from it.
    std::string output;
    // In bytes, and it must lie below the size of the full output. Ten locations make a database
    // of 104 + 8 * 13 + 700 = 908 bytes against 300, and ten CSV lines of 45 characters make 450
    // against 200.
    long limit;
};

// GoogleTest finds this by argument lookup and prints the name when a case fails. Without it the
// failure would show the raw bytes of the struct. The other PrintTo functions below do the same
// for their cases.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, FailsAndKeepsEarlierFile)
{
    const auto& c = GetParam();
    TempDir dir;
    dir.write(c.inputFile, c.input);
    dir.write(c.output, "earlier\n");
    // Going past a file size limit raises SIGXFSZ, which kills a process by default. The status of
    // 1 and the message below therefore also show that the program outlives the signal and sees
    // the failed write as an error.
    const auto r = testutil::run(c.program, c.args, dir.path(), {.input = "", .fileSizeLimit = c.limit});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.ends_with("Error: could not write " + c.output + ": " + tooBig + "\n")) << r.err;
    EXPECT_EQ(dir.read(c.output), "earlier\n");
    // Sorted because dir.list() is compared as a sorted list. The comparison proves that no
    // temporary file is left, besides the earlier output still being there.
    auto files = std::vector<std::string>{c.inputFile, c.output};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(dir.list(), files);
}

// Appends the text times over and returns an empty string for zero or less. The text is taken as
// it is, so a line must bring its own newline.
std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// The limits leave room for the banners and messages on the redirected standard
// streams. quilodump's case is Program.WriteFailureLeavesEarlierCsv in its tests.
INSTANTIATE_TEST_SUITE_P(programs, FileSizeLimit,
                         ::testing::Values(LimitCase{.name = "quilopack",
                                                     .program = QUILOPACK_BIN,
                                                     .args = {"in", "out"},
                                                     .inputFile = "in.csv",
                                                     .input = repeated(csvLine + "\n", 10),
                                                     .output = "out.pdb",
                                                     .limit = 300},
                                           LimitCase{.name = "quiloway",
                                                     .program = QUILOWAY_BIN,
                                                     .args = {"in", "out"},
                                                     .inputFile = "in.gpx",
                                                     .input = gpxFile(repeated(gpxWaypoint, 10)),
                                                     .output = "out.csv",
                                                     .limit = 200}),
                         byName);

// ---- inputs that cannot be used

enum class Input { directory, danglingLink, empty };

struct InputCase {
    const char* name;
    const char* program;
    // Decides what stands under the input's name: a directory, a link whose target does not exist,
    // or a regular file of zero bytes.
    Input kind;
    std::string inputFile;
    std::vector<std::string> args;
    int status;
    std::string err;     // what standard error ends with
    std::string output;  // the output file, which holds "earlier\n" before the run
    std::string after;   // the output file's content after the run
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class UnusableInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(UnusableInput, ClearMessage)
{
    const auto& c = GetParam();
    TempDir dir;
    // A directory can be found but gives no data, which is reported as "could not read". A
    // dangling link has an entry in the directory but nothing behind it, so the programs say
    // "could not find", as for a name that does not exist.
    if (c.kind == Input::directory)
        fs::create_directory(dir.file(c.inputFile));
    else if (c.kind == Input::danglingLink)
        fs::create_symlink("gone", dir.file(c.inputFile));
    else
        dir.write(c.inputFile, "");
    dir.write(c.output, "earlier\n");
    // Taken once the input and the earlier output are in place, so the last check catches both a
    // leftover temporary file and a lost one.
    const auto before = dir.list();

    const auto r = testutil::run(c.program, c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    // Only the end is compared, since a program may have printed other lines first. For the empty
    // input the expected text is empty and this check always holds, which leaves the status and
    // the file content to decide.
    EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
    EXPECT_EQ(dir.read(c.output), c.after);
    EXPECT_EQ(dir.list(), before);
}

// The empty input is the one case that succeeds: quiloway finds no waypoints and replaces the
// earlier CSV with an empty file. quilodump takes no output argument, so its cases guard
// Places.csv, the name it would use for the database built above.
INSTANTIATE_TEST_SUITE_P(programs, UnusableInput,
                         ::testing::Values(InputCase{.name = "quiloway directory",
                                                     .program = QUILOWAY_BIN,
                                                     .kind = Input::directory,
                                                     .inputFile = "in.gpx",
                                                     .args = {"in", "out"},
                                                     .status = 1,
                                                     .err = "Error: could not read in.gpx\n",
                                                     .output = "out.csv",
                                                     .after = "earlier\n"},
                                           InputCase{.name = "quilodump directory",
                                                     .program = QUILODUMP_BIN,
                                                     .kind = Input::directory,
                                                     .inputFile = "in.pdb",
                                                     .args = {"in"},
                                                     .status = 1,
                                                     .err = "Error: could not read in.pdb\n",
                                                     .output = "Places.csv",
                                                     .after = "earlier\n"},
                                           InputCase{.name = "quilopack dangling link",
                                                     .program = QUILOPACK_BIN,
                                                     .kind = Input::danglingLink,
                                                     .inputFile = "in.csv",
                                                     .args = {"in", "out"},
                                                     .status = 1,
                                                     .err = "Error: could not find in.csv\n",
                                                     .output = "out.pdb",
                                                     .after = "earlier\n"},
                                           InputCase{.name = "quiloway dangling link",
                                                     .program = QUILOWAY_BIN,
                                                     .kind = Input::danglingLink,
                                                     .inputFile = "in.gpx",
                                                     .args = {"in", "out"},
                                                     .status = 1,
                                                     .err = "Error: could not find in.gpx\n",
                                                     .output = "out.csv",
                                                     .after = "earlier\n"},
                                           InputCase{.name = "quilodump dangling link",
                                                     .program = QUILODUMP_BIN,
                                                     .kind = Input::danglingLink,
                                                     .inputFile = "in.pdb",
                                                     .args = {"in"},
                                                     .status = 1,
                                                     .err = "\nError: could not find in.pdb\n",
                                                     .output = "Places.csv",
                                                     .after = "earlier\n"},
                                           InputCase{.name = "quiloway empty",
                                                     .program = QUILOWAY_BIN,
                                                     .kind = Input::empty,
                                                     .inputFile = "in.gpx",
                                                     .args = {"in", "out"},
                                                     .status = 0,
                                                     .err = "",
                                                     .output = "out.csv",
                                                     .after = ""}),
                         byName);

// ---- an output that is the program's input, under its own name or another

enum class Link { none, hard, symbolic };

struct SameFileCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string input;   // the input file
    // With none the two names are equal. Otherwise the test itself creates the output as a second
    // name for the input before the program starts.
    Link link;           // how the output name leads to it
    std::string output;  // the output file, the same as input when not linked
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class OutputIsInput : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(OutputIsInput, RefusedBeforeWriting)
{
    const auto& c = GetParam();
    TempDir dir;
    // The content is valid for the program, so being the same file is the only reason left to
    // fail. With bad input a status of 1 would prove nothing.
    const std::string input = usableInput(c.program);
    dir.write(c.input, input);
    if (c.link == Link::hard)
        fs::create_hard_link(dir.file(c.input), dir.file(c.output));
    else if (c.link == Link::symbolic)
        fs::create_symlink(c.input, dir.file(c.output));
    const auto before = dir.list();

    const auto r = testutil::run(c.program, c.args, dir.path());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(r.err.ends_with("Error: output file is the input file: " + c.output + "\n")) << r.err;
    // The input is compared byte for byte, because opening it for writing would already have
    // emptied it and the list of names would not show that.
    EXPECT_TRUE(testutil::sameBytes(input, dir.read(c.input)));
    EXPECT_EQ(dir.list(), before);
    // The list holds only names, so it cannot tell a link from a regular file put in its place.
    // This looks at the entry itself.
    if (c.link == Link::symbolic) {
        EXPECT_TRUE(fs::is_symlink(dir.file(c.output)));
    }
}

// The names meet in different ways. quilopack keeps "same.pdb", which has a dot, and adds .pdb to
// "same". quilodump reads a database stored as Places.csv, and the database inside is called
// Places, so its CSV gets that very name. The link cases use two different names that lead to one
// file.
INSTANTIATE_TEST_SUITE_P(programs, OutputIsInput,
                         ::testing::Values(SameFileCase{.name = "quilopack same name",
                                                        .program = QUILOPACK_BIN,
                                                        .args = {"same.pdb", "same"},
                                                        .input = "same.pdb",
                                                        .link = Link::none,
                                                        .output = "same.pdb"},
                                           SameFileCase{.name = "quilopack hard link",
                                                        .program = QUILOPACK_BIN,
                                                        .args = {"in", "out"},
                                                        .input = "in.csv",
                                                        .link = Link::hard,
                                                        .output = "out.pdb"},
                                           SameFileCase{.name = "quilopack symbolic link",
                                                        .program = QUILOPACK_BIN,
                                                        .args = {"in", "out"},
                                                        .input = "in.csv",
                                                        .link = Link::symbolic,
                                                        .output = "out.pdb"},
                                           SameFileCase{.name = "quiloway same name",
                                                        .program = QUILOWAY_BIN,
                                                        .args = {"same.csv", "same.csv"},
                                                        .input = "same.csv",
                                                        .link = Link::none,
                                                        .output = "same.csv"},
                                           SameFileCase{.name = "quiloway hard link",
                                                        .program = QUILOWAY_BIN,
                                                        .args = {"in", "out"},
                                                        .input = "in.gpx",
                                                        .link = Link::hard,
                                                        .output = "out.csv"},
                                           SameFileCase{.name = "quiloway symbolic link",
                                                        .program = QUILOWAY_BIN,
                                                        .args = {"in", "out"},
                                                        .input = "in.gpx",
                                                        .link = Link::symbolic,
                                                        .output = "out.csv"},
                                           SameFileCase{.name = "quilodump same name",
                                                        .program = QUILODUMP_BIN,
                                                        .args = {"Places.csv"},
                                                        .input = "Places.csv",
                                                        .link = Link::none,
                                                        .output = "Places.csv"},
                                           SameFileCase{.name = "quilodump hard link",
                                                        .program = QUILODUMP_BIN,
                                                        .args = {"in"},
                                                        .input = "in.pdb",
                                                        .link = Link::hard,
                                                        .output = "Places.csv"},
                                           SameFileCase{.name = "quilodump symbolic link",
                                                        .program = QUILODUMP_BIN,
                                                        .args = {"in"},
                                                        .input = "in.pdb",
                                                        .link = Link::symbolic,
                                                        .output = "Places.csv"}),
                         byName);

// ---- inputs that end in the middle of a line or a field

// Only the whole first line, with or without its line end, and the whole file
// make a database; every other cut is reported and writes nothing.
TEST(quilopack, CsvCutAtEveryLength)
{
    // The first line has 29 characters, the newline makes 30 and the second line adds 22, so the
    // lengths run from 0 to 52. Lengths 29 and 30 give one location and 52 gives two.
    const std::string first = csvLine;
    const std::string whole = first + "\nWork,1,S,2,E,3 m,0,E,0";
    TempDir dir;
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        dir.write("in.csv", whole.substr(0, n));
        // A database from the round before would make the check for its absence fail. Removing a
        // file that is not there is no error, so the first round passes too.
        fs::remove(dir.file("out.pdb"));
        const auto r = testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path());
        // Read from the left: the whole file has two locations, the first line with or without its
        // newline has one, and other lengths have none. Length 0 shares the count of 0 with the
        // bad cuts, so the test after it is needed to tell them apart.
        const std::size_t locations = n == whole.size() ? 2 : n == first.size() || n == first.size() + 1 ? 1 : 0;
        if (n == 0 || locations > 0) {
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            // The empty file is accepted and gives a database without locations, 128 bytes. One
            // location gives 206 and both give 284.
            EXPECT_EQ(dir.read("out.pdb").size(), databaseSize(locations));
        } else {
            ASSERT_EQ(r.status, 1) << r.out << r.err;
            // The reports are expected on standard output, where they follow the banner, so the
            // error text must be the end of the output but not its whole.
            EXPECT_NE(r.out.find("Error in location: "), std::string::npos) << r.out;
            EXPECT_TRUE(r.out.ends_with(fixErrors)) << r.out;
            EXPECT_FALSE(dir.exists("out.pdb"));
        }
    }
}

// A file cut anywhere but between complete top-level parts is reported; a
// waypoint is written once its opening tag is complete, with what was read of it.
TEST(quiloway, GpxCutAtEveryLength)
{
    const std::string whole = "<?xml version=\"1.0\"?>\n" + gpxFile(gpxWaypoint);
    // The offsets are found in the text instead of being written as numbers, so they follow a
    // change of gpxWaypoint. Here declared is 21, opened 62, named 80 and closed 117, in a file of
    // 118 characters.
    const std::size_t declared = whole.find("?>") + 2;
    // The XML declaration ends in a question mark and a bracket, so it does not match and the
    // first hit is the waypoint's tag.
    const std::size_t opened = whole.find("\">") + 2;  // the whole opening tag of the waypoint
    const std::size_t named = whole.find("</desc>");
    const std::size_t closed = whole.find("</gpx>") + 6;
    TempDir dir;
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        dir.write("in.gpx", whole.substr(0, n));
        const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
        // Five lengths are complete: 0, 21 and 22 around the declaration, and 117 and 118 once the
        // root is closed. At 23 a new tag has begun, and from there the root stays open until 117.
        const bool complete = n == 0 || n == declared || n == declared + 1 || n >= closed;
        ASSERT_EQ(r.status, complete ? 0 : 1) << r.err;
        EXPECT_EQ(r.err.empty(), complete) << r.err;
        const std::string csv = dir.read("out.csv");
        // Up to 61 characters the waypoint's tag is unfinished, so no line is written, but the
        // output file is still created and replaces the one from the round before.
        if (n < opened) {
            EXPECT_EQ(csv, "");
            continue;
        }
        // From 62 on there is one line, also for a cut inside the elevation or the closing tags.
        // The position is known by then. The name is checked only from 80, where its last letter
        // has been read.
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1) << csv;
        EXPECT_NE(csv.find(",38.8977,N,77.0365,W,"), std::string::npos) << csv;
        if (n >= named) {
            EXPECT_TRUE(csv.starts_with("White House,")) << csv;
        }
    }
}

// Too short for the header, records starting past the end, whole records and
// a part record: each length gives its own clear outcome, every cut that
// loses a location is told with how many, and the earlier CSV survives every
// cut that is unusable.
TEST(quilodump, DatabaseCutAtEveryLengthTo300)
{
    const std::string& db = builtDatabase();
    ASSERT_EQ(db.size(), databaseSize(3));
    // Counted back from the end, as the three records are the last thing in the file. With records
    // of 70 bytes this is 362 - 210 = 152.
    const std::size_t start = db.size() - 3 * pdb::recordSize;  // the first location record
    TempDir full;
    full.write("in.pdb", db);
    ASSERT_EQ(testutil::run(QUILODUMP_BIN, {"in"}, full.path()).status, 0);
    const std::string csv = full.read("Places.csv");
    // Holds the offset behind each newline, so the first k lines of the CSV are the part up to
    // lineEnds[k - 1]. With three places there have to be three.
    std::vector<std::size_t> lineEnds;
    for (std::size_t at = csv.find('\n'); at != std::string::npos; at = csv.find('\n', at + 1))
        lineEnds.push_back(at + 1);
    ASSERT_EQ(lineEnds.size(), 3u);

    const std::string extracting = "\nExtracting location data from Quilo database: Places\n\n";
    TempDir dir;
    // 300 is less than the 362 of the full file, so no length here holds all three records. The
    // loop covers both early errors, the exact start, and one and two whole records with and
    // without a part of the next.
    for (std::size_t n = 0; n <= 300; ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        dir.write("in.pdb", db.substr(0, n));
        // Written again in each round, because a cut that yields a CSV replaces it, even with an
        // empty one, and the next round must start from the same content.
        dir.write("Places.csv", "earlier\n");
        const auto r = testutil::run(QUILODUMP_BIN, {"in"}, dir.path());
        // Below 82 the header is too short to be used at all. From 82 up to the first record the
        // header can be read but nothing it points to is there. Being exactly at the start, 152,
        // is no longer this error.
        if (n < 82 || n < start) {
            ASSERT_EQ(r.status, 1) << r.err;
            const std::string message = n < 82 ? "Error: file too short for a Quilo database: in.pdb\n"
                                               : "Error: location records start past the end of the file: in.pdb\n";
            EXPECT_TRUE(r.err.ends_with(message)) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(dir.read("Places.csv"), "earlier\n");
            continue;
        }
        // At 152 there are 0 whole records and no rest. At 222 there is one whole record. At 300
        // the 148 bytes make two records and a rest of 8.
        const std::size_t records = (n - start) / pdb::recordSize;
        const bool whole = (n - start) % pdb::recordSize == 0;
        // The two messages are independent and come in this order. At 300 both are expected, the
        // incomplete record and "1 of 3 locations missing". At 222 there is only the second, with
        // 2 missing.
        std::string messages = whole ? "" : "Error: file truncated, its last record is incomplete: in.pdb\n";
        if (records < 3)
            messages += "Error: file truncated, " + std::to_string(3 - records) + " of 3 locations missing: in.pdb\n";
        ASSERT_EQ(r.status, messages.empty() ? 0 : 1) << r.err;
        EXPECT_TRUE(r.err.ends_with(extracting + messages)) << r.err;
        // What could be read is still written despite the status of 1: no line at 152, the first
        // line at 222. The test for zero is needed because lineEnds[records - 1] would otherwise
        // be read before its beginning.
        EXPECT_EQ(dir.read("Places.csv"), csv.substr(0, records == 0 ? 0 : lineEnds[records - 1]));
        // Uppercase letters sort before lowercase ones in byte order, so Places.csv comes first.
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"Places.csv", "in.pdb"}));
    }
}

// ---- lines of a megabyte

TEST(quilopack, HugeLineReportedPieceByPiece)
{
    TempDir dir;
    // Valid lines stand before and after the long one. They add no report, so the counts below
    // show that the long line neither swallows its successor nor leaves a piece that is read
    // together with it.
    dir.write("in.csv", csvLine + "\n" + megabyte + "\n" + csvLine + "\n");
    const auto r = testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    // 12,483 pieces of 84 characters and one of the last four, each a line without fields.
    EXPECT_EQ(countOf(r.out, " -- not enough fields.\n"), 12484u);
    // The fixed text in front ties each hit to the start of a report, so the last piece of four is
    // not counted and overlapping runs of x cannot raise the number: 12,483 * 84 + 4 = 1,048,576.
    EXPECT_EQ(countOf(r.out, "Error in location: " + std::string(84, 'x') + " -- not enough fields.\n"), 12483u);
    // The short piece must be the last report, which shows that the good line after it was read as
    // a line of its own. tail keeps a failure message to 200 characters.
    EXPECT_TRUE(r.out.ends_with("Error in location: xxxx -- not enough fields.\n" + fixErrors)) << tail(r.out);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.exists("out.pdb"));
}

TEST(quiloway, HugeLineValueCutAndReadOn)
{
    // The long description is cut to 17 characters and reading goes on behind it. The comment
    // holds a megabyte of closing brackets, which must not be taken for the ends of tags. The 5
    // after it and the second waypoint show that the position in the file was not lost.
    TempDir dir;
    dir.write("in.gpx",
              gpxFile("<wpt lat=\"1\" lon=\"2\">\n<desc>" + megabyte + "</desc>\n<cmt>" + std::string(1 << 20, '>') +
                      "</cmt>\n<ele>5</ele>\n</wpt>\n<wpt lat=\"3\" lon=\"4\">\n<desc>Next</desc>\n</wpt>\n"));
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 0) << tail(r.err);
    // The second waypoint has no elevation, so its field stays empty. The value 5 of the first
    // must not carry over.
    EXPECT_EQ(dir.read("out.csv"), std::string(17, 'x') + ",1,N,2,E,5 m,0,W,0\nNext,3,N,4,E,,0,W,0\n");
}

// ---- more waypoints than one database holds

// quiloway writes every line and warns with the limit; quilopack then refuses
// the file with the same limit, and at the limit both take it.
TEST(quiloway, MoreWaypointsThanADatabaseHoldsWrittenWithAWarning)
{
    TempDir dir;
    const std::string waypoint = "<wpt lat=\"1\" lon=\"2\"><desc>P</desc></wpt>\n";
    // The limit itself and one more, so a comparison that is off by one fails in one of the two
    // rounds. The limit is 65,532, and with the three further entries that databaseSize counts,
    // that makes 65,535, the largest 16-bit number.
    for (const std::size_t waypoints : {pdb::maxLocations, pdb::maxLocations + 1}) {
        SCOPED_TRACE(std::to_string(waypoints) + " waypoints");
        dir.write("in.gpx", gpxFile(repeated(waypoint, static_cast<int>(waypoints))));
        const auto way = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
        EXPECT_EQ(way.status, 0);
        // The lines are counted instead of being compared, which keeps a failure message short for
        // a file of over 65,000 lines.
        EXPECT_EQ(countOf(dir.read("out.csv"), "P,1,N,2,E,,0,W,0\n"), waypoints);
        const auto pack = testutil::run(QUILOPACK_BIN, {"out", "Places"}, dir.path());
        if (waypoints == pdb::maxLocations) {
            EXPECT_EQ(way.err, "");
            EXPECT_EQ(pack.status, 0) << pack.err;
            continue;
        }
        // The warning leaves the status at 0, since the CSV is complete and could still be split.
        // The error comes from quilopack, which is given the same file.
        EXPECT_EQ(way.err,
                  "Warning: 65533 waypoints written, more than one database holds (at most 65532): "
                  "quilopack refuses the file as it stands\n");
        EXPECT_EQ(pack.status, 1);
        EXPECT_EQ(pack.err, "Error: too many locations for one database: 65533 (at most 65532)\n");
    }
}

// ---- NUL bytes: a NUL ends the text of its line for quilopack; quiloway
// leaves it out of a field, and it never changes a line number

struct NulCase {
    const char* name;
    std::string input;
    int status;
    // Compared without the banner, which the quilopack test puts in front and the quiloway test
    // checks separately.
    std::string out;  // quilopack: its reports; quiloway: the CSV written
    std::string err;
};

void PrintTo(const NulCase& c, std::ostream* os) { *os << c.name; }

class NulInCsv : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulInCsv, EndsTheLine)
{
    const auto& c = GetParam();
    TempDir dir;
    dir.write("in.csv", c.input);
    const auto r = testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, c.status);
    // The whole of standard output is compared, so a second report for the same line would fail
    // here. The list of expected reports includes the closing advice where there is an error.
    EXPECT_EQ(r.out, packBanner + c.out);
    EXPECT_EQ(r.err, "");
    // A database may exist only after a run with status 0, so one bad line prevents the file even
    // when another line is good.
    EXPECT_EQ(dir.exists("out.pdb"), c.status == 0);
}

// Built from a count, because a literal holding a NUL would end at it when turned into a
// std::string. Joining this string to the others keeps the byte.
const std::string nul(1, '\0');
const std::string located = "Error in location: ";

// Text in front of the NUL is what gets reported: "Ho" in the first case, nothing in the second.
// Before the last digit the NUL itself is the unexpected character, so the message contains it.
// After the last field the rest of the line is ignored and the location counts. In the last case
// the good second line adds no report.
INSTANTIATE_TEST_SUITE_P(
    quilopack, NulInCsv,
    ::testing::Values(
        NulCase{.name = "inside the name",
                .input = "Ho" + nul + "me,1,N,1,E,,0,E,0\n",
                .status = 1,
                .out = located + "Ho -- not enough fields.\n" + fixErrors,
                .err = ""},
        NulCase{.name = "at the line start",
                .input = nul + csvLine + "\n",
                .status = 1,
                .out = located + " -- not enough fields.\n" + fixErrors,
                .err = ""},
        NulCase{.name = "before the dls",
                .input = "Home,1,N,1,E,,0,E," + nul + "4\n",
                .status = 1,
                .out = located + "Home,1,N,1,E,,0,E, at character " + nul + "\n" + fixErrors,
                .err = ""},
        NulCase{
            .name = "after the last field", .input = csvLine + nul + "junk,,,\n", .status = 0, .out = "", .err = ""},
        NulCase{.name = "the line end still ends the line",
                .input = "Home,1,N,1,E," + nul + "\n" + csvLine + "\n",
                .status = 1,
                .out = located + "Home,1,N,1,E, -- not enough fields.\n" + fixErrors,
                .err = ""}),
    byName);

class NulInGpx : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulInGpx, LeftOutOfFields)
{
    const auto& c = GetParam();
    TempDir dir;
    dir.write("in.gpx", c.input);
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, wayBanner);
    EXPECT_EQ(r.err, c.err);
    // Also read for the cases that fail: quiloway writes the file although it skipped the
    // waypoint, so the expected content is empty and not absent.
    EXPECT_EQ(dir.read("out.csv"), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    quiloway, NulInGpx,
    ::testing::Values(NulCase{.name = "inside the desc",
                              .input = gpxFile("<wpt lat=\"1\" lon=\"2\">\n<desc>Wh" + nul + "ite</desc>\n</wpt>\n"),
                              .status = 0,
                              .out = "White,1,N,2,E,,0,W,0\n",
                              .err = ""},
                      NulCase{.name = "inside the lat",
                              .input = gpxFile("<wpt lat=\"1" + nul + "\" lon=\"2\">\n</wpt>\n"),
                              .status = 1,
                              .out = "",
                              .err = "Error: waypoint skipped, no usable lat or lon at line 2: <wpt lat=\"1" + nul +
                                     "\" lon=\"2\">\n"},
                      NulCase{.name = "line numbers after it",
                              .input = gpxFile(nul + "\n" + nul + "\n<wpt lon=\"2\"/>\n"),
                              .status = 1,
                              .out = "",
                              .err = "Error: waypoint skipped, no usable lat or lon at line 4: <wpt lon=\"2\"/>\n"},
                      NulCase{.name = "after the opening tag",
                              .input = gpxFile("<wpt lat=\"1\" lon=\"2\">" + nul + "<desc>Kept</desc>\n</wpt>\n"),
                              .status = 0,
                              .out = "Kept,1,N,2,E,,0,W,0\n",
                              .err = ""}),
    byName);

// ---- names at and past the 100-character buffers

struct NameCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    // The answers to the program's questions, one per line, for the cases without arguments. Input
    // comes first, then output and, for quiloway, the triple.
    std::string input;      // standard input
    // Also empty when the input's name is itself too long to create, as in the cases that answer
    // with a megabyte.
    std::string inputFile;  // created with a usable content, empty for none
    int status;
    std::string err;     // what standard error ends with
    std::string output;  // the file written, empty for none
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameLength : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameLength, FitsOrRejected)
{
    const auto& c = GetParam();
    TempDir dir;
    // Both directories are made for each case and before the listing, so they belong to the
    // expected entries whether or not a case writes into them.
    fs::create_directory(dir.file(std::string(82, 'd')));
    fs::create_directory(dir.file(std::string(83, 'd')));
    if (!c.inputFile.empty())
        dir.write(c.inputFile, usableInput(c.program));
    auto files = dir.list();

    const auto r = testutil::run(c.program, c.args, dir.path(), {.input = c.input});
    EXPECT_EQ(r.status, c.status) << tail(r.err);
    EXPECT_TRUE(r.err.ends_with(c.err)) << tail(r.err);
    if (!c.output.empty()) {
        EXPECT_TRUE(dir.exists(c.output));
        // The listing covers the top directory, so a file written into a subdirectory is checked
        // by exists alone. Only a name without a slash adds an entry.
        if (c.output.find('/') == std::string::npos)
            files.push_back(c.output);
    }
    std::sort(files.begin(), files.end());
    // For a rejected name this shows that nothing was created, not even under a shortened name.
    EXPECT_EQ(dir.list(), files);
}

// With an extension of four characters these give 99, the longest name accepted, and 100, the
// first one refused.
const std::string n95(95, 'n'), n96(96, 'n');
// A directory and a database name of 12 that give an output file name of 99, then 100 characters.
const std::string outDir99 = std::string(82, 'd') + "/", outDir100 = std::string(83, 'd') + "/";

// The database name is cut to 12 characters before the length is judged: 82 + 1 + 12 + 4 = 99
// fits, although the argument with its 16 letters would not, and 83 + 1 + 12 + 4 = 100 is refused.
// The message then shows the cut name. quilodump writes Places.csv whatever its input is called.
// The triple appears in capitals in its message, so it is converted before it is measured.
INSTANTIATE_TEST_SUITE_P(programs, NameLength,
                         ::testing::Values(NameCase{.name = "quilopack input of 99",
                                                    .program = QUILOPACK_BIN,
                                                    .args = {n95, "out"},
                                                    .input = "",
                                                    .inputFile = n95 + ".csv",
                                                    .status = 0,
                                                    .err = "",
                                                    .output = "out.pdb"},
                                           NameCase{.name = "quilopack input of 100",
                                                    .program = QUILOPACK_BIN,
                                                    .args = {n96, "out"},
                                                    .input = "",
                                                    .inputFile = n96 + ".csv",
                                                    .status = 1,
                                                    .err = tooLong + n96 + ".csv\n",
                                                    .output = ""},
                                           NameCase{.name = "quilopack output file of 99",
                                                    .program = QUILOPACK_BIN,
                                                    .args = {"in", outDir99 + "ABCDEFGHIJKLMNOP"},
                                                    .input = "",
                                                    .inputFile = "in.csv",
                                                    .status = 0,
                                                    .err = "",
                                                    .output = outDir99 + "ABCDEFGHIJKL.pdb"},
                                           NameCase{.name = "quilopack output file of 100",
                                                    .program = QUILOPACK_BIN,
                                                    .args = {"in", outDir100 + "ABCDEFGHIJKLMNO"},
                                                    .input = "",
                                                    .inputFile = "in.csv",
                                                    .status = 1,
                                                    .err = tooLong + outDir100 + "ABCDEFGHIJKL.pdb\n",
                                                    .output = ""},
                                           NameCase{.name = "quilopack input answer of a megabyte",
                                                    .program = QUILOPACK_BIN,
                                                    .args = {},
                                                    .input = megabyte + "\n",
                                                    .inputFile = "",
                                                    .status = 1,
                                                    .err = tooLong + megabyte + ".csv\n",
                                                    .output = ""},
                                           NameCase{.name = "quilopack output answer of a megabyte",
                                                    .program = QUILOPACK_BIN,
                                                    .args = {},
                                                    .input = "in\n" + megabyte + "\n",
                                                    .inputFile = "in.csv",
                                                    .status = 1,
                                                    .err = tooLong + megabyte + "\n",
                                                    .output = ""},
                                           NameCase{.name = "quiloway names of 99",
                                                    .program = QUILOWAY_BIN,
                                                    .args = {n95, n95},
                                                    .input = "",
                                                    .inputFile = n95 + ".gpx",
                                                    .status = 0,
                                                    .err = "",
                                                    .output = n95 + ".csv"},
                                           NameCase{.name = "quiloway input of 100",
                                                    .program = QUILOWAY_BIN,
                                                    .args = {n96, "out"},
                                                    .input = "",
                                                    .inputFile = n96 + ".gpx",
                                                    .status = 1,
                                                    .err = tooLong + n96 + ".gpx\n",
                                                    .output = ""},
                                           NameCase{.name = "quiloway input answer of a megabyte",
                                                    .program = QUILOWAY_BIN,
                                                    .args = {},
                                                    .input = megabyte + "\n",
                                                    .inputFile = "",
                                                    .status = 1,
                                                    .err = tooLong + megabyte + ".gpx\n",
                                                    .output = ""},
                                           NameCase{.name = "quiloway output answer of a megabyte",
                                                    .program = QUILOWAY_BIN,
                                                    .args = {},
                                                    .input = "in\n" + megabyte + "\n",
                                                    .inputFile = "in.gpx",
                                                    .status = 1,
                                                    .err = tooLong + megabyte + ".csv\n",
                                                    .output = ""},
                                           NameCase{.name = "quiloway triple answer of a megabyte",
                                                    .program = QUILOWAY_BIN,
                                                    .args = {},
                                                    .input = "in\nout\n" + megabyte + "\n",
                                                    .inputFile = "in.gpx",
                                                    .status = 1,
                                                    .err = "Error: GMT triple longer than 99 characters: " +
                                                           std::string(megabyte.size(), 'X') + "\n",
                                                    .output = ""},
                                           NameCase{.name = "quilodump input of 99",
                                                    .program = QUILODUMP_BIN,
                                                    .args = {n95},
                                                    .input = "",
                                                    .inputFile = n95 + ".pdb",
                                                    .status = 0,
                                                    .err = "\nExtracting location data from Quilo database: Places\n\n",
                                                    .output = "Places.csv"},
                                           NameCase{.name = "quilodump input of 100",
                                                    .program = QUILODUMP_BIN,
                                                    .args = {n96},
                                                    .input = "",
                                                    .inputFile = n96 + ".pdb",
                                                    .status = 1,
                                                    .err = tooLong + n96 + ".pdb\n",
                                                    .output = ""},
                                           NameCase{.name = "quilodump answer of a megabyte",
                                                    .program = QUILODUMP_BIN,
                                                    .args = {},
                                                    .input = megabyte + "\n",
                                                    .inputFile = "",
                                                    .status = 1,
                                                    .err = tooLong + megabyte + ".pdb\n",
                                                    .output = ""}),
                         byName);

// ---- what the output name leads to

enum class Target { symlinkToFile, danglingSymlink, symlinkToDevice, fifo, readOnly, mode600, mode666 };

struct TargetCase {
    const char* name;
    // Chooses what is set up under out.csv before the run and which checks follow it.
    Target kind;
    int status;
    std::string err;  // standard error, after the banner on standard output
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class OutputTarget : public ::testing::TestWithParam<TargetCase> {};

// What quiloway makes of gpxWaypoint without a third argument: the sign of the longitude becomes
// W, the elevation gets its unit, and the last three fields are 0, W and 0.
const std::string wayCsv = "White House,38.8977,N,77.0365,W,17.5 m,0,W,0\n";

// quiloway writes out.csv; what out.csv is decides what happens to it.
TEST_P(OutputTarget, ReplacedOrRefused)
{
    const auto& c = GetParam();
    TempDir dir;
    dir.write("in.gpx", gpxFile(gpxWaypoint));
    // Differs from out.csv only for the two links that are followed. The file status is taken
    // under this name, so it describes the file that receives the data and not the link.
    std::string written = "out.csv";  // the file that gets the CSV lines
    switch (c.kind) {
    case Target::symlinkToFile:
        dir.write("real.csv", "earlier\n");
        fs::create_symlink("real.csv", dir.file("out.csv"));
        written = "real.csv";
        break;
    case Target::danglingSymlink:
        // The target does not exist yet. The program has to create made.csv and leave the link in
        // place.
        fs::create_symlink("made.csv", dir.file("out.csv"));
        written = "made.csv";
        break;
    case Target::symlinkToDevice:
        fs::create_symlink("/dev/null", dir.file("out.csv"));
        break;
    case Target::fifo:
        // Opening a FIFO for writing waits until someone reads from it, and nobody does here. A
        // program that simply opened it would hang instead of refusing.
        ASSERT_EQ(::mkfifo(dir.file("out.csv").c_str(), 0644), 0);
        break;
    case Target::readOnly:
    case Target::mode600:
    case Target::mode666:
        // The mode is set in a separate step because the umask takes bits away when a file is
        // created. With a umask of 022, for instance, 0666 would turn into 0644.
        dir.write("out.csv", "earlier\n");
        ::chmod(dir.file("out.csv").c_str(), c.kind == Target::readOnly  ? 0444
                                             : c.kind == Target::mode600 ? 0600
                                                                         : 0666);
        break;
    }
    // The read-only file is the user's own: run as another user when the tests
    // run as root, from a copy of the program that user may run wherever the
    // build tree lies.
    std::string program = QUILOWAY_BIN;
    // A directory of its own, so that the copied program does not show up in the listing of dir.
    TempDir bin;
    // The other user needs to create files in dir, hence 0777. Then only the mode of the file
    // itself can be the reason for the refusal, not that of the directory. The copied program's
    // directory just has to be open for reading and passing through.
    if (c.kind == Target::readOnly) {
        ::chmod(dir.path().c_str(), 0777);
        ::chmod(bin.path().c_str(), 0755);
        program = bin.file("quiloway");
        fs::copy_file(QUILOWAY_BIN, program);
    }
    // For the link to nothing yet there is no file to look at, so this stays zeroed. The checks
    // for that kind do not use it.
    struct stat before {};
    ::lstat(dir.file(written).c_str(), &before);
    const auto entries = dir.list();

    // The other kinds keep the user of the tests. Only the read-only file needs the change, since
    // root may write to it whatever its mode says.
    const auto r = testutil::run(program, {"in", "out"}, dir.path(), {.unprivileged = c.kind == Target::readOnly});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, wayBanner);
    EXPECT_EQ(r.err, c.err);
    struct stat after {};
    ::lstat(dir.file(written).c_str(), &after);
    const auto listed = dir.list();
    switch (c.kind) {
    case Target::symlinkToFile:
    case Target::danglingSymlink:
        // The link must still be a link. A rename onto out.csv itself would have replaced it and
        // left its target as it was.
        EXPECT_TRUE(fs::is_symlink(dir.file("out.csv")));
        EXPECT_EQ(dir.read("out.csv"), wayCsv);
        // in.gpx, out.csv and the file behind the link. The search after it depends on the sorted
        // order of the listing.
        EXPECT_EQ(listed.size(), 3u);
        EXPECT_TRUE(std::ranges::binary_search(listed, written));
        break;
    case Target::symlinkToDevice:
        EXPECT_TRUE(fs::is_symlink(dir.file("out.csv")));
        // When run as root, a program that replaced what the link leads to would put a regular
        // file in the place of the system's null device.
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        EXPECT_EQ(listed, entries);
        break;
    case Target::fifo:
        EXPECT_TRUE(fs::is_fifo(dir.file("out.csv")));
        EXPECT_EQ(listed, entries);
        break;
    case Target::readOnly:
        EXPECT_EQ(dir.read("out.csv"), "earlier\n");
        // The same inode number shows that the file was left alone and not exchanged for a copy
        // with the same content.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(listed, entries);
        break;
    case Target::mode600:
    case Target::mode666:
        EXPECT_EQ(dir.read("out.csv"), wayCsv);
        // A new file takes the place of the old one, so mode, owner and group have to be carried
        // over. For 0666 this means that the umask must not have the last word.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(listed, entries);
        break;
    }
}

// One message for the three refused kinds. It is the whole of standard error, so no second line
// may follow with a reason.
const std::string refused = "Error: could not create out.csv\n";

INSTANTIATE_TEST_SUITE_P(
    quiloway, OutputTarget,
    ::testing::Values(
        TargetCase{.name = "symbolic link to a file", .kind = Target::symlinkToFile, .status = 0, .err = ""},
        TargetCase{.name = "symbolic link to nothing yet", .kind = Target::danglingSymlink, .status = 0, .err = ""},
        TargetCase{.name = "symbolic link to a device", .kind = Target::symlinkToDevice, .status = 1, .err = refused},
        TargetCase{.name = "fifo", .kind = Target::fifo, .status = 1, .err = refused},
        TargetCase{.name = "read-only file", .kind = Target::readOnly, .status = 1, .err = refused},
        TargetCase{.name = "mode 600 kept", .kind = Target::mode600, .status = 0, .err = ""},
        TargetCase{.name = "mode 666 kept past the umask", .kind = Target::mode666, .status = 0, .err = ""}),
    byName);

// Run as root, the file's owner and group stay those it had.
TEST(quiloway, OutputOwnerKeptWhenRoot)
{
    // Only root may give a file away, so the test is skipped for others instead of failing at
    // chown.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file another owner";
    TempDir dir;
    dir.write("in.gpx", gpxFile(gpxWaypoint));
    dir.write("out.csv", "earlier\n");
    // The ids only have to differ from those root would give a new file. The test fails if the
    // replacement is left with the owner of the running process.
    ASSERT_EQ(::chown(dir.file("out.csv").c_str(), 65534, 65534), 0);
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat after {};
    ::stat(dir.file("out.csv").c_str(), &after);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(dir.read("out.csv"), wayCsv);
}

// ---- Ctrl-C, SIGTERM and SIGHUP while the output is being written

struct SignalCase {
    const char* name;
    const char* program;
    int signal;
    // A FIFO without a closed writing end has no end of file, which holds the program in the
    // middle of its work for as long as the test wants.
    std::string inputFile;  // a FIFO: the program waits on it for the rest of its input
    std::string output;     // holds "earlier\n" before the run
    // Decides how many files in the directory the process should hold: the input alone, or the
    // input and the output.
    bool writing;           // the output is open while the program waits
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

// Files the process holds open in dir, seen through /proc.
std::size_t openFilesIn(pid_t pid, const std::string& dir)
{
    // Reads the links in the process's descriptor table and counts the targets below dir. The
    // slash keeps out a neighbour whose name merely starts the same way. An unnamed temporary file
    // counts as well, as its link still shows the directory. If the process is already gone, the
    // table cannot be opened and the result is 0.
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        n += target.starts_with(dir + "/");
    }
    return n;
}

TEST_P(EndingSignal, LeavesNoTemporaryFile)
{
    const auto& c = GetParam();
    TempDir dir;
    // Made before the program starts. Otherwise it would report an input it cannot find and end at
    // once.
    ASSERT_EQ(::mkfifo(dir.file(c.inputFile).c_str(), 0600), 0);
    dir.write(c.output, "earlier\n");
    const auto before = dir.list();

    testutil::Child child(c.program, {"in", "out"}, dir.path());
    // This also orders the two processes: once it returns, the program has its input open.
    const int fifo = ::open(dir.file(c.inputFile).c_str(), O_WRONLY);  // waits for the program to open it
    ASSERT_GE(fifo, 0);
    const std::string first = usableInput(c.program);
    // The input is far smaller than what a FIFO can hold, so it is taken in one piece and the
    // write does not wait for the reader.
    ASSERT_EQ(::write(fifo, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    // Wait until the program has read it all and waits for more.
    const std::size_t expectedOpen = c.writing ? 2 : 1;
    // At most 1000 rounds of 10 milliseconds, about ten seconds. Both conditions are needed: an
    // empty FIFO shows that the input was taken, and the number of open files shows that the
    // output is open, or for quilopack that it is not.
    for (int tries = 0; tries < 1000; ++tries) {
        int unread = 0;
        ::ioctl(fifo, FIONREAD, &unread);
        if (unread == 0 && openFilesIn(child.pid(), dir.path()) == expectedOpen)
            break;
        ::usleep(10000);
    }
    // The loop also ends when its time is up, so the state is checked once more and a failure here
    // points to the waiting and not to the signal.
    EXPECT_EQ(openFilesIn(child.pid(), dir.path()), expectedOpen);
    ::kill(child.pid(), c.signal);
    // The FIFO is closed only after the process has ended. Closing it earlier would give the
    // program its end of file, and it could finish normally before the signal is handled.
    const auto r = child.wait();
    ::close(fifo);
    // Death by a signal is reported as 128 plus its number: 130 for SIGINT, 143 for SIGTERM and
    // 129 for SIGHUP. A program that caught the signal and left with a plain status of 1 would
    // fail here.
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_EQ(dir.read(c.output), "earlier\n");
    EXPECT_EQ(dir.list(), before);
}

// quiloway has its output open while it reads, so the signal arrives with a temporary file in use.
// quilopack opens its output only after the last line of input, so at this point just the input is
// open.
INSTANTIATE_TEST_SUITE_P(programs, EndingSignal,
                         ::testing::Values(SignalCase{.name = "quiloway SIGINT",
                                                      .program = QUILOWAY_BIN,
                                                      .signal = SIGINT,
                                                      .inputFile = "in.gpx",
                                                      .output = "out.csv",
                                                      .writing = true},
                                           SignalCase{.name = "quiloway SIGTERM",
                                                      .program = QUILOWAY_BIN,
                                                      .signal = SIGTERM,
                                                      .inputFile = "in.gpx",
                                                      .output = "out.csv",
                                                      .writing = true},
                                           SignalCase{.name = "quiloway SIGHUP",
                                                      .program = QUILOWAY_BIN,
                                                      .signal = SIGHUP,
                                                      .inputFile = "in.gpx",
                                                      .output = "out.csv",
                                                      .writing = true},
                                           SignalCase{.name = "quilopack SIGINT while reading",
                                                      .program = QUILOPACK_BIN,
                                                      .signal = SIGINT,
                                                      .inputFile = "in.csv",
                                                      .output = "out.pdb",
                                                      .writing = false}),
                         byName);

// ---- standard descriptors closed at start

struct ClosedCase {
    const char* name;
    // Numbers of the descriptors that are closed before the program starts: 0 for input, 1 for
    // output, 2 for error.
    std::vector<int> closed;
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

// The skipped waypoint's report goes to standard error; whatever is closed, it
// never lands in the CSV file.
TEST_P(ClosedDescriptors, CsvHoldsOnlyItsLines)
{
    TempDir dir;
    // The first waypoint has no longitude, so it is skipped and reported, which makes the status 1
    // in each case. The second one gives the single line that may be in the CSV.
    dir.write("in.gpx", gpxFile("<wpt lat=\"1\">\n</wpt>\n" + gpxWaypoint));
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path(), {.closed = GetParam().closed});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(testutil::sameBytes(wayCsv, dir.read("out.csv")));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.gpx", "out.csv"}));
}

// A newly opened file gets the lowest free number. With 2 closed, the first file opened would
// become standard error. With 0 and 2 closed, the first would take 0 and the second 2, so an
// output opened after the input would receive the error messages. The combinations put different
// files at risk.
INSTANTIATE_TEST_SUITE_P(quiloway, ClosedDescriptors,
                         ::testing::Values(ClosedCase{.name = "standard input", .closed = {0}},
                                           ClosedCase{.name = "standard output", .closed = {1}},
                                           ClosedCase{.name = "standard error", .closed = {2}},
                                           ClosedCase{.name = "standard input and error", .closed = {0, 2}},
                                           ClosedCase{.name = "all three", .closed = {0, 1, 2}}),
                         byName);

// ---- standard output that cannot be written: the job is done, the failure reported

enum class Stdout { full, closedPipe };

struct StdoutCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string inputFile;
    std::string input;  // the input file's content
    // full sends the output to a device on which each write fails for lack of space. closedPipe
    // gives the program a pipe that nobody reads.
    Stdout kind;
    std::string output;  // the file written, empty for none
};

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.name; }

class FailingStdout : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(FailingStdout, ReportedAfterTheJob)
{
    const auto& c = GetParam();
    TempDir dir;
    dir.write(c.inputFile, c.input);
    // The same input in a second directory, for a run with a working standard output. It supplies
    // the error text and the files to expect, so they need not be spelled out for each case.
    TempDir good;
    good.write(c.inputFile, c.input);
    const auto expected = testutil::run(c.program, c.args, good.path());

    // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. The
    // exact status and message below show that the program gets as far as reporting the failure.
    const auto r = testutil::run(
        c.program, c.args, dir.path(),
        {.outputPath = c.kind == Stdout::full ? "/dev/full" : "", .outputPipeClosed = c.kind == Stdout::closedPipe});
    EXPECT_EQ(r.status, 1);
    // The messages of the good run come first and the failure is the last line, so it is noticed
    // at the end and does not cut the work short.
    EXPECT_EQ(r.err, expected.err + "Error: could not write standard output\n");
    if (!c.output.empty()) {
        // If the good run had failed too, comparing its output would say nothing about the job
        // being done.
        ASSERT_EQ(expected.status, 0) << expected.err;
        // The sizes are compared and not the bytes, so content that may differ from one run to the
        // next does not matter.
        EXPECT_EQ(dir.read(c.output).size(), good.read(c.output).size());
    }
    EXPECT_EQ(dir.list(), good.list());
}

// The X stands where N or S belongs. The line is rejected, so the good run also ends with 1 and
// writes no database, and the failed output must still be reported on top.
const std::string badCsv = "Home,38.5,X,77.0,W,17 m,5,W,4\n";

// The case with line errors matters because its reports go to the very stream that cannot be
// written. It names no output, so only the messages and the listing are compared there.
INSTANTIATE_TEST_SUITE_P(programs, FailingStdout,
                         ::testing::Values(StdoutCase{.name = "quilopack full",
                                                      .program = QUILOPACK_BIN,
                                                      .args = {"in", "out"},
                                                      .inputFile = "in.csv",
                                                      .input = csvLine + "\n",
                                                      .kind = Stdout::full,
                                                      .output = "out.pdb"},
                                           StdoutCase{.name = "quilopack line errors full",
                                                      .program = QUILOPACK_BIN,
                                                      .args = {"in", "out"},
                                                      .inputFile = "in.csv",
                                                      .input = badCsv,
                                                      .kind = Stdout::full,
                                                      .output = ""},
                                           StdoutCase{.name = "quilopack closed pipe",
                                                      .program = QUILOPACK_BIN,
                                                      .args = {"in", "out"},
                                                      .inputFile = "in.csv",
                                                      .input = csvLine + "\n",
                                                      .kind = Stdout::closedPipe,
                                                      .output = "out.pdb"},
                                           StdoutCase{.name = "quiloway full",
                                                      .program = QUILOWAY_BIN,
                                                      .args = {"in", "out"},
                                                      .inputFile = "in.gpx",
                                                      .input = gpxFile(gpxWaypoint),
                                                      .kind = Stdout::full,
                                                      .output = "out.csv"},
                                           StdoutCase{.name = "quilodump full",
                                                      .program = QUILODUMP_BIN,
                                                      .args = {"in"},
                                                      .inputFile = "in.pdb",
                                                      .input = builtDatabase(),
                                                      .kind = Stdout::full,
                                                      .output = "Places.csv"},
                                           StdoutCase{.name = "quilodump closed pipe",
                                                      .program = QUILODUMP_BIN,
                                                      .args = {"in"},
                                                      .inputFile = "in.pdb",
                                                      .input = builtDatabase(),
                                                      .kind = Stdout::closedPipe,
                                                      .output = "Places.csv"}),
                         byName);

// ---- a stored database name with control bytes

TEST(quilodump, ControlBytesInNameMadePrintable)
{
    // A copy, since builtDatabase hands out a reference to bytes that other tests use.
    std::string db = builtDatabase();
    // Eight bytes, laid over the start of the file where the name "Places" stands with its six.
    // They cover it completely, and the name ends at the zero byte that follows. An escape, a
    // newline and a delete are mixed with ordinary characters.
    const std::string stored = "A\x1b[2J\nB\x7f";
    std::copy(stored.begin(), stored.end(), db.begin());
    TempDir dir;
    dir.write("in.pdb", db);
    const auto r = testutil::run(QUILODUMP_BIN, {"in"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The three control bytes turn into underscores one for one, while "[2J" is printable and
    // stays: A_[2J_B_ has eight characters like the original. The file name and both messages use
    // this form, so the terminal never receives the escape sequence.
    EXPECT_EQ(r.out, "Data saved in file: A_[2J_B_.csv\n");
    EXPECT_TRUE(r.err.ends_with("\nExtracting location data from Quilo database: A_[2J_B_\n\n")) << r.err;
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"A_[2J_B_.csv", "in.pdb"}));
}

}  // namespace
