// Runs the real quilopack binary: arguments, dialogue, messages, statuses and files.
#include "pdb.h"
#include "testutil.h"

#include <filesystem>

namespace {

// The program prints this on standard output in each case of the suite, before anything else, so
// it is the default expected output of a case and the start of each longer one.
const std::string banner = "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n";
// Help goes to standard error and the run still ends with status 0. Outputs are compared byte for
// byte, so the tabs and line ends count, and a change to the program's help text has to be
// repeated here.
const std::string usage =
    "\nUsage: quilopack \t\t\t\t -- Prompted input.\n"
    "Usage: quilopack -h \t\t\t -- This help.\n"
    "Usage: quilopack <CSV input file name> <PDB output file name>\n\t\t\t [<sort Y/N> [<decimal convert Y/N>]]\n"
    "\nVersion Bld:402\n";
// Kept apart from the other prompts because the program looks for the CSV file as soon as this is
// answered. When the file is not found, the expected output ends here and askRest must not appear.
const std::string askCsv = "\nEnter the name of the CSV location file [.csv]: ";
// The three questions follow each other directly, since the answers come from the case's input and
// are not echoed in the captured output.
const std::string askRest =
    "\nThe Quilo Database name and the .pdb file name will the same.\n"
    "Enter Quilo Database file name (case preserved -- 12 chars maximum) [.pdb]: "
    "\nSort the database in ascending name order [y/n]: "
    "\nConvert ddd.ddd to ddd:mm.mmm [y/n]: ";
// Comes after the error lines for the locations, and like them on standard output. Errors about
// the files themselves go to standard error instead.
const std::string fixErrors = "\nFix error(s) and run quilopack.exe again.\n";

// Two places out of name order, in decimal degrees.
const std::string placesCsv = "b,38.5,N,77.25,W,1 m,5,W,4\na,38.5,N,77.25,W,1 m,5,W,4\n";

// Where the first location record starts in a database of that many, and the database's size.
std::size_t firstLocation(std::size_t locations)
{
    // The record list counts the leading records as well as the locations, so each location moves
    // this offset by one list entry. With two locations: 78 + (3 + 2) * 8 + 2 + 24 = 144.
    return pdb::headerSize + (pdb::leadingRecords + locations) * pdb::listEntrySize + pdb::listGapSize +
           pdb::leadingBytes;
}
// Location records have a fixed size and nothing follows the last one. Two locations give 144 + 2
// * 70 = 284 bytes, none gives 128.
std::size_t databaseSize(std::size_t locations) { return firstLocation(locations) + locations * pdb::recordSize; }

// A case names only what differs from a successful run that prints the banner and writes nothing.
// The designated initialisers used below must keep the order of these fields, so a new field goes
// where the cases can name it in that order. The last three fields are compared only when database
// is not empty.
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    std::string input = "";  // standard input
    int status = 0;
    std::string out = banner;
    std::string err = "";
    std::string database = "";  // file expected to be written, empty for none
    std::string dbName = "";
    std::string firstName = "";  // first location's name and latitude
    std::string firstLat = "";
};

// Lets a failing test print the case by its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RunCase& c) { return os << c.name; }

class Run : public ::testing::TestWithParam<RunCase> {};

// Each case gets a new directory with the same starting files, so no case can see what another one
// wrote. The listing before and after the run shows files that were not asked for, and then the
// bytes of the expected database are checked.
TEST_P(Run, Behaves)
{
    const auto& c = GetParam();
    testutil::TempDir dir;
    dir.write("places.csv", placesCsv);
    // The first line is valid and the second has Q where N or S belongs. One bad line must stop
    // the whole database, even with a good location ahead of it.
    dir.write("bad.csv", "ok,1,N,1,E,,0,E,0\nbad,1,Q,1,E,,0,E,0\n");
    std::filesystem::create_directory(dir.file("sub"));
    // The dot in this directory's name checks that the output name is cut at the first dot of its
    // last part: dir.old/My.Places becomes dir.old/My.pdb, not dir.pdb.
    std::filesystem::create_directory(dir.file("dir.old"));
    // Taken after the starting files are made, so that a difference later can come only from the
    // run.
    const auto before = dir.list();

    // The program runs inside the temporary directory, so the relative names in the arguments, the
    // answers and the messages refer to files there.
    const auto r = testutil::run(QUILOPACK_BIN, c.args, dir.path(), {c.input});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);

    auto expectedFiles = before;
    // A database in a subdirectory adds no entry to the expected listing: for sub/Places.pdb the
    // listing must stay as it was, and the file is found by reading it below.
    if (!c.database.empty() && c.database.find('/') == std::string::npos) {
        expectedFiles.push_back(c.database);
        // The listings are compared entry by entry, so the new name has to move to its sorted
        // place. Places.pdb, for one, goes ahead of bad.csv, as capitals come before small
        // letters.
        std::sort(expectedFiles.begin(), expectedFiles.end());
    }
    EXPECT_EQ(dir.list(), expectedFiles);
    // Cases without a database end here; the listing has already shown that the run left no file
    // behind.
    if (c.database.empty())
        return;
    const std::string db = dir.read(c.database);
    // Must be an ASSERT, because the pointers below reach into the location records and would run
    // past the end of a shorter file.
    ASSERT_EQ(db.size(), databaseSize(2));
    // The name is the first field of the header and is padded with zeros, so c_str() reads just
    // the name. For the output name .pdb the first byte itself is zero and the name is empty.
    EXPECT_EQ(std::string(db.c_str()), c.dbName);
    const char* first = db.data() + firstLocation(2);
    // Both places have the same coordinates, so the first name alone tells whether the database
    // was sorted (a) or left in file order (b).
    EXPECT_EQ(std::string(first), c.firstName);
    // Tells whether degrees were converted: 38.5 stays as it is, or becomes 38:30.0, as half a
    // degree is 30 minutes.
    EXPECT_EQ(std::string(first + pdb::latOffset), c.firstLat);
}

// With .csv added this makes 100 characters, one more than the limit of 99. The output case adds
// four letters to reach 100 too, as its message shows the name as typed, without .pdb.
const std::string tooLong(96, 'x');

// Sorting and conversion are both on unless told otherwise. On the command line the convert answer
// counts only as the fourth argument of exactly four: a fifth one leaves conversion on, despite
// the n. The dialogue differs from the command line in the database name: a single character gives
// QuiloData there, while the argument x gives x.pdb. An answer that is empty, missing or x leaves
// its default, and CR LF line ends must not become part of an answer. Test names are made from the
// case names, so these must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    quilopack, Run,
    ::testing::Values(RunCase{.name = "help", .args = {"-h"}, .err = usage},
                      RunCase{.name = "slash option", .args = {"/x"}, .err = usage},
                      RunCase{.name = "absolute path is an option", .args = {"/data/places.csv", "out"}, .err = usage},
                      RunCase{.name = "convert",
                              .args = {"places", "Places"},
                              .database = "Places.pdb",
                              .dbName = "Places",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "name cut at first dot",
                              .args = {"places.csv", "My.Places.pdb"},
                              .database = "My.pdb",
                              .dbName = "My",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "name cut to 12",
                              .args = {"places", "AVeryLongDatabaseName"},
                              .database = "AVeryLongDat.pdb",
                              .dbName = "AVeryLongDat",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "empty name",
                              .args = {"places", ".pdb"},
                              .database = ".pdb",
                              .dbName = "",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "directory kept for the file only",
                              .args = {"places", "sub/Places"},
                              .database = "sub/Places.pdb",
                              .dbName = "Places",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "dot in directory",
                              .args = {"places", "dir.old/My.Places"},
                              .database = "dir.old/My.pdb",
                              .dbName = "My",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "one-character name kept on command line",
                              .args = {"places", "x"},
                              .database = "x.pdb",
                              .dbName = "x",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "unsorted",
                              .args = {"places", "out", "n"},
                              .database = "out.pdb",
                              .dbName = "out",
                              .firstName = "b",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "sorted unconverted",
                              .args = {"places", "out", "y", "N"},
                              .database = "out.pdb",
                              .dbName = "out",
                              .firstName = "a",
                              .firstLat = "38.5"},
                      RunCase{.name = "fifth argument keeps conversion",
                              .args = {"places", "out", "y", "n", "extra"},
                              .database = "out.pdb",
                              .dbName = "out",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "missing input",
                              .args = {"absent", "out"},
                              .status = 1,
                              .err = "Error: could not find absent.csv\n"},
                      RunCase{.name = "missing input before missing output",
                              .args = {"absent"},
                              .status = 1,
                              .err = "Error: could not find absent.csv\n"},
                      RunCase{.name = "output name required",
                              .args = {"places"},
                              .status = 1,
                              .err = "PDB output file name required!\n"},
                      RunCase{.name = "errors write nothing and fail",
                              .args = {"bad", "out"},
                              .status = 1,
                              .out = banner + "Error in location: bad,1,Q,1,E,,0,E,0 at character Q\n" + fixErrors},
                      RunCase{.name = "cannot create",
                              .args = {"places", "nodir/out"},
                              .status = 1,
                              .err = "Error: could not create nodir/out.pdb\n"},
                      RunCase{.name = "input name too long",
                              .args = {tooLong, "out"},
                              .status = 1,
                              .err = "Error: file name longer than 99 characters: " + tooLong + ".csv\n"},
                      RunCase{.name = "output name too long",
                              .args = {"places", tooLong + "abcd"},
                              .status = 1,
                              .err = "Error: file name longer than 99 characters: " + tooLong + "abcd\n"},
                      RunCase{.name = "dialogue defaults",
                              .args = {},
                              .input = "places\n\n\n\n",
                              .out = banner + askCsv + askRest,
                              .database = "QuiloData.pdb",
                              .dbName = "QuiloData",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "dialogue one-character name",
                              .args = {},
                              .input = "places.csv\nx\nyes\nx\n",
                              .out = banner + askCsv + askRest,
                              .database = "QuiloData.pdb",
                              .dbName = "QuiloData",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "dialogue no and no",
                              .args = {},
                              .input = "places\r\nMine\r\nNo\r\nn\r\n",
                              .out = banner + askCsv + askRest,
                              .database = "Mine.pdb",
                              .dbName = "Mine",
                              .firstName = "b",
                              .firstLat = "38.5"},
                      RunCase{.name = "dialogue input ends early",
                              .args = {},
                              .input = "places",
                              .out = banner + askCsv + askRest,
                              .database = "QuiloData.pdb",
                              .dbName = "QuiloData",
                              .firstName = "a",
                              .firstLat = "38:30.0"},
                      RunCase{.name = "dialogue empty csv name",
                              .args = {},
                              .input = "\n",
                              .status = 1,
                              .out = banner + askCsv,
                              .err = "Error: could not find .csv\n"},
                      RunCase{.name = "dialogue no input at all",
                              .args = {},
                              .status = 1,
                              .out = banner + askCsv,
                              .err = "Error: could not find .csv\n"},
                      RunCase{.name = "dialogue errors",
                              .args = {},
                              .input = "bad\nout\n\n\n",
                              .status = 1,
                              .out = banner + askCsv + askRest +
                                     "Error in location: bad,1,Q,1,E,,0,E,0 at character Q\n" + fixErrors}),
    testutil::byName);

// A CSV file with errors must not cost the user the database of an earlier run, so out.pdb has to
// keep its bytes, not just exist.
TEST(quilopack, FailedRunLeavesEarlierDatabaseIntact)
{
    testutil::TempDir dir;
    dir.write("bad.csv", "bad,1,Q,1,E,,0,E,0\n");
    dir.write("out.pdb", "earlier");
    EXPECT_EQ(testutil::run(QUILOPACK_BIN, {"bad", "out"}, dir.path()).status, 1);
    EXPECT_EQ(dir.read("out.pdb"), "earlier");
}

TEST(quilopack, ReplacesEarlierDatabase)
{
    testutil::TempDir dir;
    // An empty CSV file is no error. It gives a database with only the leading records, 128 bytes
    // long, which cannot be mistaken for the seven bytes that were there before.
    dir.write("in.csv", "");
    dir.write("out.pdb", "earlier");
    EXPECT_EQ(testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path()).status, 0);
    EXPECT_EQ(dir.read("out.pdb").size(), databaseSize(0));
    // Nothing but the input and the database may remain, so a temporary file left by the
    // replacement would fail here.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.csv", "out.pdb"}));
}

// The header holds the number of records in 16 bits and the three leading records count too. 65532
// locations make 65535, the largest number that fits; one more would make 65536. Both sides of
// that limit are run.
TEST(quilopack, TooManyLocations)
{
    testutil::TempDir dir;
    std::string csv;
    // Writes P0 to P65532, one location more than fits. The names all differ.
    for (int i = 0; i < 65533; ++i)
        csv += "P" + std::to_string(i) + ",1,N,1,E,,0,E,0\n";
    dir.write("many.csv", csv);
    const auto r = testutil::run(QUILOPACK_BIN, {"many", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: too many locations for one database: 65533 (at most 65532)\n");
    EXPECT_FALSE(dir.exists("out.pdb"));

    // P65532 stands only at the start of the last line, so erasing from there to the end drops
    // exactly one location and leaves the largest number allowed.
    csv.erase(csv.rfind("P65532"));
    dir.write("many.csv", csv);
    ASSERT_EQ(testutil::run(QUILOPACK_BIN, {"many", "out", "y", "n"}, dir.path()).status, 0);
    const std::string db = dir.read("out.pdb");
    EXPECT_EQ(db.size(), databaseSize(pdb::maxLocations));
    // Bytes 76 and 77 of the header are the record count, high byte first: 65532 + 3 = 65535,
    // which is ff ff.
    EXPECT_EQ(db.substr(76, 2), "\xff\xff");
}

// The name exists, so the message must say that it could not be read, not that it could not be
// found, and no database may be created.
TEST(quilopack, InputThatIsADirectory)
{
    testutil::TempDir dir;
    std::filesystem::create_directory(dir.file("d.csv"));
    const auto r = testutil::run(QUILOPACK_BIN, {"d.csv", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: could not read d.csv\n");
    EXPECT_FALSE(dir.exists("out.pdb"));
}

// A character the handheld lacks is a warning, not an error: the database is written.
TEST(quilopack, CharacterOutsideTheSetWarnsAndWrites)
{
    testutil::TempDir dir;
    // Two characters of three UTF-8 bytes each. One '?' is stored per character, not per byte, so
    // the name comes out as two question marks.
    const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac,35.69,N,139.69,E,40 m,9,E,0";
    dir.write("in.csv", "Z\xc3\xbcrich,47.3769,N,8.5417,E,408 m,1,E,0\n" + tokyo + "\n");
    const auto r = testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // The warning repeats the line as it stood in the file, still in UTF-8; only the stored record
    // has the question marks.
    EXPECT_EQ(r.out, banner + "Warning in location: " + tokyo +
                         " -- characters the handheld cannot show were stored as '?'.\n");
    EXPECT_EQ(r.err, "");
    const std::string db = dir.read("out.pdb");
    ASSERT_EQ(db.size(), databaseSize(2));
    // This location is second in the file but first in the database, since the names are sorted as
    // stored and '?' comes before 'Z'.
    EXPECT_EQ(std::string(db.data() + firstLocation(2)), "??");
    // The two UTF-8 bytes c3 bc become the single byte fc, a character the handheld has, so this
    // line gets no warning.
    EXPECT_EQ(std::string(db.data() + firstLocation(2) + pdb::recordSize), "Z\xfcrich");
}

TEST(quilopack, BundledExample)
{
    testutil::TempDir dir;
    // EXAMPLES_DIR has to be defined as a string literal, because the file name is joined to it by
    // the compiler.
    dir.write("places.csv", testutil::readFile(EXAMPLES_DIR "/places.csv"));
    const auto r = testutil::run(QUILOPACK_BIN, {"places.csv", "Places"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(dir.exists("Places.pdb"));
}

}  // namespace
