// Runs the real quilopack binary: arguments, dialogue, messages, statuses and files.
#include "pdb.h"
#include "testutil.h"

#include <filesystem>

namespace {

const std::string banner = "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n";
const std::string usage =
    "\nUsage: quilopack \t\t\t\t -- Prompted input.\n"
    "Usage: quilopack -h \t\t\t -- This help.\n"
    "Usage: quilopack <CSV input file name> <PDB output file name>\n\t\t\t [<sort Y/N> [<decimal convert Y/N>]]\n"
    "\nVersion Bld:402\n";
const std::string askCsv = "\nEnter the name of the CSV location file [.csv]: ";
const std::string askRest =
    "\nThe Quilo Database name and the .pdb file name will the same.\n"
    "Enter Quilo Database file name (case preserved -- 12 chars maximum) [.pdb]: "
    "\nSort the database in ascending name order [y/n]: "
    "\nConvert ddd.ddd to ddd:mm.mmm [y/n]: ";
const std::string fixErrors = "\nFix error(s) and run quilopack.exe again.\n";

// Two places out of name order, in decimal degrees.
const std::string placesCsv = "b,38.5,N,77.25,W,1 m,5,W,4\na,38.5,N,77.25,W,1 m,5,W,4\n";

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
    std::string database;  // file expected to be written, empty for none
    std::string dbName = "";
    std::string firstName = "";  // first location's name and latitude
    std::string firstLat = "";
};

std::ostream& operator<<(std::ostream& os, const RunCase& c) { return os << c.name; }

class QuilopackRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(QuilopackRun, Behaves)
{
    const auto& c = GetParam();
    testutil::TempDir dir;
    dir.write("places.csv", placesCsv);
    dir.write("bad.csv", "ok,1,N,1,E,,0,E,0\nbad,1,Q,1,E,,0,E,0\n");
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("dir.old"));
    const auto before = dir.list();

    const auto r = testutil::run(QUILOPACK_BIN, c.args, dir.path(), {c.input});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);

    auto expectedFiles = before;
    if (!c.database.empty() && c.database.find('/') == std::string::npos) {
        expectedFiles.push_back(c.database);
        std::sort(expectedFiles.begin(), expectedFiles.end());
    }
    EXPECT_EQ(dir.list(), expectedFiles);
    if (c.database.empty())
        return;
    const std::string db = dir.read(c.database);
    ASSERT_EQ(db.size(), 104 + 8 * 5 + 70 * 2u);
    EXPECT_EQ(std::string(db.c_str()), c.dbName);
    const char* first = db.data() + 104 + 8 * 5;
    EXPECT_EQ(std::string(first), c.firstName);
    EXPECT_EQ(std::string(first + pdb::latOffset), c.firstLat);
}

const std::string tooLong(96, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, QuilopackRun,
    ::testing::Values(
        RunCase{"help", {"-h"}, "", 0, banner, usage, ""},
        RunCase{"slash option", {"/x"}, "", 0, banner, usage, ""},
        RunCase{"absolute path is an option", {"/data/places.csv", "out"}, "", 0, banner, usage, ""},
        RunCase{"convert", {"places", "Places"}, "", 0, banner, "", "Places.pdb", "Places", "a", "38:30.0"},
        RunCase{"name cut at first dot", {"places.csv", "My.Places.pdb"}, "", 0, banner, "", "My.pdb", "My", "a", "38:30.0"},
        RunCase{"name cut to 12", {"places", "AVeryLongDatabaseName"}, "", 0, banner, "", "AVeryLongDat.pdb", "AVeryLongDat", "a", "38:30.0"},
        RunCase{"empty name", {"places", ".pdb"}, "", 0, banner, "", ".pdb", "", "a", "38:30.0"},
        RunCase{"directory kept for the file only", {"places", "sub/Places"}, "", 0, banner, "", "sub/Places.pdb", "Places", "a", "38:30.0"},
        RunCase{"dot in directory", {"places", "dir.old/My.Places"}, "", 0, banner, "", "dir.old/My.pdb", "My", "a", "38:30.0"},
        RunCase{"one-character name kept on command line", {"places", "x"}, "", 0, banner, "", "x.pdb", "x", "a", "38:30.0"},
        RunCase{"unsorted", {"places", "out", "n"}, "", 0, banner, "", "out.pdb", "out", "b", "38:30.0"},
        RunCase{"sorted unconverted", {"places", "out", "y", "N"}, "", 0, banner, "", "out.pdb", "out", "a", "38.5"},
        RunCase{"fifth argument keeps conversion", {"places", "out", "y", "n", "extra"}, "", 0, banner, "", "out.pdb", "out", "a", "38:30.0"},
        RunCase{"missing input", {"absent", "out"}, "", 1, banner, "Error: could not find absent.csv\n", ""},
        RunCase{"missing input before missing output", {"absent"}, "", 1, banner, "Error: could not find absent.csv\n", ""},
        RunCase{"output name required", {"places"}, "", 1, banner, "PDB output file name required!\n", ""},
        RunCase{"errors write nothing and fail", {"bad", "out"}, "", 1,
                banner + "Error in location: bad,1,Q,1,E,,0,E,0 at character Q\n" + fixErrors, "", ""},
        RunCase{"cannot create", {"places", "nodir/out"}, "", 1, banner, "Error: could not create nodir/out.pdb\n", ""},
        RunCase{"input name too long", {tooLong, "out"}, "", 1, banner,
                "Error: file name longer than 99 characters: " + tooLong + ".csv\n", ""},
        RunCase{"output name too long", {"places", tooLong + "abcd"}, "", 1, banner,
                "Error: file name longer than 99 characters: " + tooLong + "abcd\n", ""},
        RunCase{"dialogue defaults", {}, "places\n\n\n\n", 0, banner + askCsv + askRest, "", "QuiloData.pdb", "QuiloData", "a", "38:30.0"},
        RunCase{"dialogue one-character name", {}, "places.csv\nx\nyes\nx\n", 0, banner + askCsv + askRest, "", "QuiloData.pdb", "QuiloData", "a", "38:30.0"},
        RunCase{"dialogue no and no", {}, "places\r\nMine\r\nNo\r\nn\r\n", 0, banner + askCsv + askRest, "", "Mine.pdb", "Mine", "b", "38.5"},
        RunCase{"dialogue input ends early", {}, "places", 0, banner + askCsv + askRest, "", "QuiloData.pdb", "QuiloData", "a", "38:30.0"},
        RunCase{"dialogue empty csv name", {}, "\n", 1, banner + askCsv, "Error: could not find .csv\n", ""},
        RunCase{"dialogue no input at all", {}, "", 1, banner + askCsv, "Error: could not find .csv\n", ""},
        RunCase{"dialogue errors", {}, "bad\nout\n\n\n", 1,
                banner + askCsv + askRest + "Error in location: bad,1,Q,1,E,,0,E,0 at character Q\n" + fixErrors, "", ""}),
    testutil::byName);

TEST(QuilopackRunFiles, FailedRunLeavesEarlierDatabaseIntact)
{
    testutil::TempDir dir;
    dir.write("bad.csv", "bad,1,Q,1,E,,0,E,0\n");
    dir.write("out.pdb", "earlier");
    EXPECT_EQ(testutil::run(QUILOPACK_BIN, {"bad", "out"}, dir.path()).status, 1);
    EXPECT_EQ(dir.read("out.pdb"), "earlier");
}

TEST(QuilopackRunFiles, ReplacesEarlierDatabase)
{
    testutil::TempDir dir;
    dir.write("in.csv", "");
    dir.write("out.pdb", "earlier");
    EXPECT_EQ(testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path()).status, 0);
    EXPECT_EQ(dir.read("out.pdb").size(), 128u);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.csv", "out.pdb"}));
}

TEST(QuilopackRunFiles, TooManyLocations)
{
    testutil::TempDir dir;
    std::string csv;
    for (int i = 0; i < 65533; ++i)
        csv += "P" + std::to_string(i) + ",1,N,1,E,,0,E,0\n";
    dir.write("many.csv", csv);
    const auto r = testutil::run(QUILOPACK_BIN, {"many", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: too many locations for one database: 65533 (at most 65532)\n");
    EXPECT_FALSE(dir.exists("out.pdb"));

    csv.erase(csv.rfind("P65532"));
    dir.write("many.csv", csv);
    ASSERT_EQ(testutil::run(QUILOPACK_BIN, {"many", "out", "y", "n"}, dir.path()).status, 0);
    const std::string db = dir.read("out.pdb");
    EXPECT_EQ(db.size(), 104 + 8 * 65535u + 70 * 65532u);
    EXPECT_EQ(db.substr(76, 2), "\xff\xff");
}

TEST(QuilopackRunFiles, InputThatIsADirectory)
{
    testutil::TempDir dir;
    std::filesystem::create_directory(dir.file("d.csv"));
    const auto r = testutil::run(QUILOPACK_BIN, {"d.csv", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: could not read d.csv\n");
    EXPECT_FALSE(dir.exists("out.pdb"));
}

// A character the handheld lacks is a warning, not an error: the database is written.
TEST(QuilopackRunFiles, CharacterOutsideTheSetWarnsAndWrites)
{
    testutil::TempDir dir;
    const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac,35.69,N,139.69,E,40 m,9,E,0";
    dir.write("in.csv", "Z\xc3\xbcrich,47.3769,N,8.5417,E,408 m,1,E,0\n" + tokyo + "\n");
    const auto r = testutil::run(QUILOPACK_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "Warning in location: " + tokyo +
                         " -- characters the handheld cannot show were stored as '?'.\n");
    EXPECT_EQ(r.err, "");
    const std::string db = dir.read("out.pdb");
    ASSERT_EQ(db.size(), 104 + 8 * 5 + 70 * 2u);
    EXPECT_EQ(std::string(db.data() + 104 + 8 * 5), "??");
    EXPECT_EQ(std::string(db.data() + 104 + 8 * 5 + 70), "Z\xfcrich");
}

TEST(QuilopackRunFiles, BundledExample)
{
    testutil::TempDir dir;
    dir.write("places.csv", testutil::readFile(EXAMPLES_DIR "/places.csv"));
    const auto r = testutil::run(QUILOPACK_BIN, {"places.csv", "Places"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(dir.exists("Places.pdb"));
}

}  // namespace
