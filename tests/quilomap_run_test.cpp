// quilomap run as a user runs it: its console conventions, its inputs told
// apart by content, bad input and outputs that cannot be written, and the
// round trip database -> quilomap -> quiloway -> quilopack.
#include "maprecords.h"
#include "number.h"
#include "testutil.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using maprecords::Fields;
using testutil::run;
using testutil::TempDir;

// Usage errors are expected to end with this line after their own message, so cases hold just the
// message and the test appends this.
const std::string seeHelp = "Try 'quilomap --help' for more information.\n";
// Put into map.gpx before a run that must fail and read back afterwards, so a truncated, replaced
// or deleted output shows as a difference.
const std::string existing = "an earlier map, to be left as it is\n";

// Fields run name, latitude, N or S, longitude, E or W, elevation, GMT offset, its direction, DLS
// number. The name with byte 0xE9 is in a single-byte encoding and must come out of quilomap as
// the UTF-8 pair C3 A9. Tests depend on there being three places: the bad-input messages count 6
// records, which is these plus 3 leading ones.
const std::vector<Fields> three{
    {"Home", "38:53.862", 'N', "77:2.19", 'W', "17 m", "5", 'W', 4},
    {"Caf\xe9", "48:51.25", 'N', "2:19.97", 'E', "35 m", "1", 'E', 2},
    {"Cape Horn", "55:58.8", 'S', "67:16.2", 'W', "", "3", 'W', 0},
};

std::string csvOf(const std::vector<Fields>& places)
{
    std::string csv;
    for (const Fields& f : places)
        csv += maprecords::csvLine(f);
    return csv;
}

// ---- console conventions

TEST(quilomapRun, HelpAndVersionOnStandardOutput)
{
    // The directory is left empty: help and version must work with no input at all.
    TempDir dir;
    for (const std::string arg : {"-h", "--help"}) {
        const auto r = run(QUILOMAP_BIN, {arg}, dir.path());
        EXPECT_EQ(r.status, 0);
        // Just the first line is fixed, so the rest of the help text can change without touching
        // this test.
        EXPECT_TRUE(r.out.starts_with("Usage: quilomap [-f gpx|kml|geojson] [-o FILE] FILE...\n")) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const auto r = run(QUILOMAP_BIN, {"--version"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quilomap 1.0.0\n");
    EXPECT_EQ(r.err, "");
}

TEST(quilomapRun, UsageErrorsPointToHelpAndWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The first and third cases name a good input and a writable output, so the option error alone
    // has to stop the run.
    const std::vector<Case> cases{
        {{"-x", "in.pdb", "-o", "map.gpx"}, "quilomap: unknown option '-x'\n"},
        {{"in.pdb", "-o"}, "quilomap: option '-o' needs an argument\n"},
        {{"-f", "shp", "-o", "map.gpx", "in.pdb"}, "quilomap: unknown format 'shp': gpx, kml or geojson\n"},
        {{"-o", "map.gpx"}, "quilomap: no input file\n"},
        {{}, "quilomap: no input file\n"},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps one case's output from hiding or causing another's
        // failure.
        TempDir dir;
        dir.write("in.pdb", maprecords::database(three));
        dir.write("map.gpx", existing);
        const auto r = run(QUILOMAP_BIN, c.args, dir.path());
        // Status 2 marks a wrong command line; inputs or outputs that fail give 1, as the
        // bad-input cases below expect.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message + seeHelp);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("map.gpx"), existing);
    }
}

TEST(quilomapRun, FormatFromTheOutputNameAndStandardOutput)
{
    TempDir dir;
    dir.write("in.pdb", maprecords::database(three));
    for (const std::string name : {"map.kml", "map.geojson", "map.json", "map.gpx", "map.txt"}) {
        const auto r = run(QUILOMAP_BIN, {"-o", name, "in.pdb"}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const std::string map = dir.read(name);
        // The test for "json" without a dot covers both .json and .geojson. A name matching
        // neither, such as map.txt, is expected to hold GPX, the same as map.gpx.
        const bool kml = name.ends_with(".kml"), json = name.ends_with("json");
        EXPECT_EQ(map.find("<kml xmlns") != std::string::npos, kml) << name;
        EXPECT_EQ(map.starts_with("{\"type\":\"FeatureCollection\""), json) << name;
        EXPECT_EQ(map.find("<gpx version=\"1.1\"") != std::string::npos, !kml && !json) << name;
    }
    const auto r = run(QUILOMAP_BIN, {"--format=kml", "in.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // Compares with the file the loop wrote by -o, so it must run after the loop. It checks both
    // that --format=kml is accepted and that a file and standard output get the same bytes.
    EXPECT_EQ(r.out, dir.read("map.kml"));
}

// Databases and CSV files, named as anything, from files and standard input,
// go into one map in the order given.
TEST(quilomapRun, InputsByContentInTheOrderGiven)
{
    TempDir dir;
    // The names mislead on purpose: places.txt holds a database and more.pdb holds CSV, so telling
    // them apart by extension would fail here.
    dir.write("places.txt", maprecords::database({three[0]}));
    dir.write("more.pdb", csvOf({three[1]}));
    // The "-" stands second, so the place from standard input must land between those of the two
    // files: Café, then Cape Horn, then Home.
    const auto r = run(QUILOMAP_BIN, {"-f", "geojson", "more.pdb", "-", "places.txt"}, dir.path(),
                       {.input = maprecords::database({three[2]})});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t cafe = r.out.find("\"name\":\"Caf\xc3\xa9\"");
    const std::size_t horn = r.out.find("\"name\":\"Cape Horn\"");
    const std::size_t home = r.out.find("\"name\":\"Home\"");
    // A name not found gives npos, the largest value, so a missing café or horn already breaks the
    // chain of strict comparisons; only home needs its own check.
    EXPECT_TRUE(cafe < horn && horn < home && home != std::string::npos) << r.out;
}

// A CSV file gives the map that the database quilopack builds from it gives.
TEST(quilomapRun, CsvGivesWhatItsDatabaseGives)
{
    TempDir dir;
    std::vector<Fields> places = three;
    // Adds what the three places lack: decimal degrees, lower-case hemisphere letters, an
    // elevation in feet, one that is free text, many decimals, and an offset written with minutes.
    places.push_back({"Decimal", "38.8977", 'n', "77.0365", 'w', "57 ft", "5", 'W', 6});
    places.push_back({"Hill", "1.123456789", 'S', "179.9999999", 'E', "hilltop", "12:30", 'E', 5});
    std::string csv = csvOf(places);
    // The 4 bytes of the name become 5. The search has to find the single-byte form, since replace
    // throws when given npos.
    csv.replace(csv.find("Caf\xe9"), 4, "Caf\xc3\xa9");  // UTF-8 with a byte-order mark, as spreadsheets write it
    csv.insert(0, "\xef\xbb\xbf");
    dir.write("places.csv", csv);
    const auto pack = run(QUILOPACK_BIN, {"places.csv", "Places", "n", "y"}, dir.path());
    // Stops here on failure, because the loop below reads the Places.pdb that this run creates.
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    for (const std::string format : {"gpx", "kml", "geojson"}) {
        const auto fromCsv = run(QUILOMAP_BIN, {"-f", format, "places.csv"}, dir.path());
        const auto fromDb = run(QUILOMAP_BIN, {"-f", format, "Places.pdb"}, dir.path());
        EXPECT_EQ(fromCsv.status, 0) << fromCsv.err;
        EXPECT_EQ(fromCsv.err, "");
        EXPECT_EQ(fromCsv.out, fromDb.out);
        // Equal outputs alone could both be empty; finding the name shows that the map holds
        // places, and that the byte-order mark and UTF-8 were understood.
        EXPECT_NE(fromCsv.out.find("Caf\xc3\xa9"), std::string::npos);
    }
}

TEST(quilomapRun, UnwritableStandardOutput)
{
    TempDir dir;
    dir.write("in.pdb", maprecords::database(three));
    // On Linux /dev/full opens normally but refuses writes with "no space left", so the error can
    // appear only when output is written or flushed, not when it is opened.
    const auto r = run(QUILOMAP_BIN, {"in.pdb"}, dir.path(), {.outputPath = "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quilomap: standard output: could not be written\n");
}

// ---- bad input and outputs that cannot be written: a message, status 1,
// and the existing output as it was

struct BadCase {
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a
    // dump of its bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
    // More than a label: the test body compares it to decide how a case is set up, so renaming
    // "missing...", "directory...", "a good file, then a bad one" or "output over the size limit"
    // changes what is run.
    const char* name;
    std::string input;              // in.pdb
    std::vector<std::string> args;  // before in.pdb; -o map.gpx is added unless output is set
    std::string err;                // the whole of standard error
    // Left empty by cases whose args already carry their own -o, so that the option is not given
    // twice.
    std::string output = "map.gpx";
};

// Called while badCases is being initialised, before main. That works because three is defined
// earlier in this same file and so is initialised first; keep that order.
std::string databaseOfThree() { return maprecords::database(three); }

// Keeps the first size bytes. A size beyond the end would pad with zero bytes instead, so callers
// pass less than the full length.
std::string cut(std::string bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The header holds the record count as a 16-bit big-endian number in bytes 76 and 77: 7 is stored
// as 00 07. The records themselves stay as they were, which makes the count disagree with the
// contents.
std::string withCount(std::string bytes, std::uint16_t count)
{
    bytes[76] = static_cast<char>(count >> 8);
    bytes[77] = static_cast<char>(count & 0xFF);
    return bytes;
}

// Keeps the 78 header bytes, count included, so the file is still taken for a database while its
// record list and records are noise. The seed is fixed, and the message expected in badCases
// belongs to the bytes it yields; another seed could lead to a different one.
std::string randomAfterHeader()
{
    std::string bytes = databaseOfThree();
    std::mt19937 random(3);
    for (std::size_t i = 78; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(random());
    return bytes;
}

std::string randomBytes()
{
    // With no valid header and no CSV lines, these bytes must be refused as neither kind. The
    // fixed seed gives the same 1000 bytes on each run.
    std::string bytes(1000, '\0');
    std::mt19937 random(4);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

const std::string neither = "quilomap: in.pdb: neither a location database nor a location CSV file\n";

// Each err is the whole of standard error, so extra or missing messages fail too. In the CSV case
// the blank third line is counted and reported, two faults in one line give two messages, and the
// sixth line is checked though no newline ends it. The 200-character line gives three messages,
// all numbered 1, and the line after it is still 2. Positions are reported as degrees and minutes:
// 90.5 becomes 90:30.0, as 0.5 × 60 = 30. Cutting 70 bytes removes one record, leaving 2 locations
// where 6 - 3 = 3 are counted.
const std::vector<BadCase> badCases{
    {"missing file", "", {"nothing.pdb"}, "quilomap: nothing.pdb: No such file or directory\n"},
    {"directory as input", "", {"."}, "quilomap: .: Is a directory\n"},
    {"database cut in its header", cut(databaseOfThree(), 70), {}, neither},
    {"database cut before its first list entry",
     cut(databaseOfThree(), 80),
     {},
     "quilomap: in.pdb: too short for a location database\n"},
    {"database cut in its record list",
     cut(databaseOfThree(), 100),
     {},
     "quilomap: in.pdb: the location records start past the end of the file\n"},
    {"database cut in its last record",
     cut(databaseOfThree(), databaseOfThree().size() - 1),
     {},
     "quilomap: in.pdb: truncated: its last record is incomplete\n"},
    {"database cut by a whole record",
     cut(databaseOfThree(), databaseOfThree().size() - 70),
     {},
     "quilomap: in.pdb: inconsistent: its header counts 6 records, but it holds 2 locations after the 3 leading "
     "records\n"},
    {"database counting more records",
     withCount(databaseOfThree(), 7),
     {},
     "quilomap: in.pdb: inconsistent: its header counts 7 records, but it holds 3 locations after the 3 leading "
     "records\n"},
    {"random bytes", randomBytes(), {}, neither},
    {"database of random records",
     randomAfterHeader(),
     {},
     "quilomap: in.pdb: the location records start past the end of the file\n"},
    {"bad CSV lines, every one",
     "Home,38.5,N,77.0,W,17 m,5,W,4\n"
     "Work,38.x,Q,77,W,,5,W,4\n"
     "\n"
     "Zoo,1,N,2,E,3 m,5,E,9\n"
     "Ok,1,N,2,E,,5,E,0\n"
     "Last,1,N,2,X,,5:3y,E,0",
     {},
     "quilomap: in.pdb:2: the latitude holds 'x', which is not part of a number\n"
     "quilomap: in.pdb:2: the latitude's hemisphere is 'Q', not N or S\n"
     "quilomap: in.pdb:3: not enough fields: a line holds nine, separated by commas\n"
     "quilomap: in.pdb:4: the DLS number is not 0 to 6: it starts with '9'\n"
     "quilomap: in.pdb:6: the longitude's hemisphere is 'X', not E or W\n"
     "quilomap: in.pdb:6: the GMT offset holds 'y', which is not part of a number\n"},
    {"bad CSV line after a long one",
     std::string(200, 'x') + "\nHome,1,N,2,E,,5,Q,0\n",
     {},
     "quilomap: in.pdb:1: not enough fields: a line holds nine, separated by commas\n"
     "quilomap: in.pdb:1: not enough fields: a line holds nine, separated by commas\n"
     "quilomap: in.pdb:1: not enough fields: a line holds nine, separated by commas\n"
     "quilomap: in.pdb:2: the GMT offset's direction is 'Q', not E or W\n"},
    {"latitude past 90 degrees",
     "Home,90.5,N,2,E,,5,E,0\nWork,1,N,181,W,,5,E,0\n",
     {},
     "quilomap: in.pdb: place 1: the latitude '90:30.0' is past 90 degrees\n"
     "quilomap: in.pdb: place 2: the longitude '181:0.0' is past 180 degrees\n"},
    {"a good file, then a bad one",
     "Home,1,N,2,E,,5,E,0\n",
     {"good.pdb", "-f", "kml"},
     "quilomap: in.pdb: neither a location database nor a location CSV file\n"},
    {"output in a directory that does not exist",
     databaseOfThree(),
     {"-o", "no/such/map.gpx"},
     "quilomap: no/such/map.gpx: could not be created\n",
     ""},
    {"output the input itself",
     databaseOfThree(),
     {"-o", "in.pdb"},
     "quilomap: in.pdb: is also an input file, which the map would replace\n",
     ""},
    {"output the input by another name",
     databaseOfThree(),
     {"-o", "./in.pdb"},
     "quilomap: ./in.pdb: is also an input file, which the map would replace\n",
     ""},
    {"output a directory", databaseOfThree(), {"-o", "adir"}, "quilomap: adir: could not be created\n", ""},
    {"output over the size limit", databaseOfThree(), {}, "quilomap: map.gpx: could not be written: File too large\n"},
};

class BadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInputTest, MessageAndNothingWritten)
{
    const BadCase& c = GetParam();
    TempDir dir;
    // Needed by the case whose output is a directory, but made for all of them, so the final
    // listing expects it each time.
    std::filesystem::create_directory(dir.file("adir"));
    dir.write("good.pdb", databaseOfThree());
    dir.write("map.gpx", existing);
    // A copy, since one case swaps its input below and the later comparison must use the bytes
    // really written.
    std::string input = c.input;
    // Overrides the CSV text in the table. The good database comes first on the command line, so
    // this shows that a later bad input still prevents the map.
    if (std::string(c.name) == "a good file, then a bad one")
        input = randomBytes();
    // These two cases name their own input, nothing.pdb or ".", in args; in.pdb is neither created
    // here nor passed below, and the two conditions must stay alike.
    if (!std::string(c.name).starts_with("missing") && !std::string(c.name).starts_with("directory"))
        dir.write("in.pdb", input);
    std::vector<std::string> args = c.args;
    // Placed after the case's args, so options also get tested behind a file name, as in "good.pdb
    // -f kml -o map.gpx in.pdb".
    if (!c.output.empty())
        args.insert(args.end(), {"-o", c.output});
    if (!std::string(c.name).starts_with("missing") && !std::string(c.name).starts_with("directory"))
        args.push_back("in.pdb");
    testutil::RunOptions options;
    // A limit of 100 bytes is less than the map needs, so writing fails partway with the system's
    // "File too large" after the output could be created.
    if (std::string(c.name) == "output over the size limit")
        options.fileSizeLimit = 100;
    const auto r = run(QUILOMAP_BIN, args, dir.path(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Checked for each case, including those that name another output or none that can be made.
    EXPECT_EQ(dir.read("map.gpx"), existing);
    // Matters most where the output is the input itself, directly or as ./in.pdb: the database
    // must survive.
    if (dir.exists("in.pdb")) {
        EXPECT_EQ(dir.read("in.pdb"), input);
    }
    std::vector<std::string> expected{"adir", "good.pdb", "map.gpx"};
    // The listing is compared in order, so in.pdb goes at index 2, between good.pdb and map.gpx.
    if (dir.exists("in.pdb"))
        expected.insert(expected.begin() + 2, "in.pdb");
    EXPECT_EQ(dir.list(), expected) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(quilomap, BadInputTest, ::testing::ValuesIn(badCases), testutil::byName);

TEST(quilomapRun, LinesTheHandheldCannotShowAreWarnedOf)
{
    TempDir dir;
    dir.write("in.csv", "Home,1,N,2,E,,5,E,0\n\xe6\x9d\xb1\xe4\xba\xac,35:41,N,139:41,E,40 m,9,E,0\n");
    const auto r = run(QUILOMAP_BIN, {"-f", "geojson", "in.csv"}, dir.path());
    // A warning does not fail the run: the map is still written, and the message gives the line
    // number within the CSV file.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "quilomap: in.csv:2: warning: characters the handheld cannot show are written as '?'\n");
    EXPECT_NE(r.out.find("\"name\":\"??\""), std::string::npos) << r.out;
}

// ---- database -> quilomap -> quiloway -> quilopack

// Places of many kinds of names and positions, all of whose names quiloway
// keeps as they are (no commas, control bytes or runs of white space).
std::vector<Fields> generatedPlaces(std::size_t count)
{
    // A fixed seed repeats the same places on each run, so a failing place number can be looked up
    // again. A smaller count gives the first places of a larger one.
    std::mt19937 random(65532);
    // Includes the characters XML and JSON must escape, and single bytes above 0x7F. Of these,
    // 0x80 and 0x93 lie where Latin-1 has control codes, so a plain Latin-1 conversion would not
    // do.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCXYZ0189&<>'\"\xe9\xfc\xd1\xc5\x80\x93";
    std::vector<Fields> places;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        const std::size_t size = 1 + random() % 17;
        for (std::size_t k = 0; k < size; ++k) {
            // A space is never first, last or next to another, so trimming or collapsing white
            // space cannot alter a name. Testing k > 0 first also keeps back() from being called
            // on an empty string.
            const bool space = k > 0 && k + 1 < size && name.back() != ' ' && random() % 6 == 0;
            name += space ? ' ' : letters[random() % letters.size()];
        }
        // Makes degrees below the given limit and minutes below 60, so the largest latitude is
        // 89:59.999999 and none is refused as past 90.
        const auto minutes = [&](unsigned degrees) {
            std::string text = std::to_string(random() % degrees) + ":" + std::to_string(random() % 60);
            const auto decimals = random() % 7;
            if (decimals > 0) {
                std::string fraction = std::to_string(random() % 1000000);
                // Pads to six digits before cutting, so that leading zeros count: 42 becomes
                // 000042, and with five decimals the text ends in .00004. Without the padding it
                // would be .42.
                fraction.insert(0, 6 - fraction.size(), '0');
                text += "." + fraction.substr(0, decimals);
            }
            return text;
        };
        // The DLS number stays within the accepted 0 to 6, and offsets are whole hours from 0 to
        // 12; fractions and minutes are added by the test that needs them.
        places.push_back({name, minutes(90), random() % 2 ? 'N' : 'S', minutes(180), random() % 2 ? 'E' : 'W',
                          std::to_string(random() % 9000) + " m", std::to_string(random() % 13),
                          random() % 2 ? 'E' : 'W', static_cast<int>(random() % 7)});
    }
    return places;
}

// The records of a database file quilopack wrote.
std::vector<pdb::LocationRecord> recordsOf(const std::string& bytes)
{
    // Reads the big-endian count and takes off the three leading records that are not locations. A
    // smaller count would wrap around, so pass only complete databases.
    const std::size_t count =
        (std::size_t{static_cast<unsigned char>(bytes[76])} << 8 | static_cast<unsigned char>(bytes[77])) - 3;
    // The locations are the last records of the file, so their start is found by counting back
    // from its end, without reading the record list.
    const std::size_t start = bytes.size() - count * pdb::recordSize;
    std::vector<pdb::LocationRecord> records(count);
    // Copies file bytes straight over the structs, which relies on LocationRecord being exactly
    // recordSize bytes with no padding.
    std::memcpy(records.data(), bytes.data() + start, count * pdb::recordSize);
    return records;
}

// A nonzero flag keeps the value and zero negates it. Positions can then be compared as numbers
// across hemispheres, and 0 and -0 count as equal, so a place on the equator may come back with
// either flag.
double signedDegrees(const std::array<char, 14>& field, pdb::Byte positive)
{
    const double v = parse(pdb::fieldText(field)).value;
    return positive ? v : -v;
}

// The database's places through GPX and back: what the records held, and
// what came back, each a database file.
struct RoundTrip {
    std::vector<pdb::LocationRecord> before;
    std::vector<pdb::LocationRecord> after;
};

// Each step reads the file the one before it wrote, all in dir. The checks are EXPECT because
// ASSERT needs a function returning void; after a failed step the later ones still run and add
// their own failures.
RoundTrip roundTrip(const TempDir& dir, const std::string& database)
{
    dir.write("places.pdb", database);
    const auto map = run(QUILOMAP_BIN, {"-o", "places.gpx", "places.pdb"}, dir.path());
    EXPECT_EQ(map.status, 0) << map.err;
    const auto way = run(QUILOWAY_BIN, {"places.gpx", "back.csv", "5,W,4"}, dir.path());
    EXPECT_EQ(way.status, 0) << way.err;
    const auto pack = run(QUILOPACK_BIN, {"back.csv", "Back", "n", "y"}, dir.path());
    // The output is cut to 2000 characters to keep the report readable when thousands of places
    // are involved.
    EXPECT_EQ(pack.status, 0) << pack.out.substr(0, 2000) << pack.err;
    return {recordsOf(database), recordsOf(dir.read("Back.pdb"))};
}

// The same names, positions within a millionth of a degree, and the same
// zone fields and elevation text: quiloway takes them from quilomap's
// extension, not from the triple on its command line.
void expectSamePlaces(const RoundTrip& trip)
{
    // Must stop here when the counts differ, as the loop indexes both lists by the same i.
    ASSERT_EQ(trip.after.size(), trip.before.size());
    std::size_t failures = 0;
    // Gives up after ten differences: one systematic error in a full database would otherwise
    // print tens of thousands of lines.
    for (std::size_t i = 0; i < trip.before.size() && failures < 10; ++i) {
        const auto& a = trip.before[i];
        const auto& b = trip.after[i];
        // Positions are compared as numbers because their text may be rewritten on the way:
        // 38:53.862 and 38.8977 are the same latitude, as 53.862 / 60 = 0.8977. Name, offset and
        // elevation must match as text.
        const bool same = pdb::fieldText(a.name) == pdb::fieldText(b.name) &&
                          std::fabs(signedDegrees(a.lat, a.latns) - signedDegrees(b.lat, b.latns)) <= 1e-6 &&
                          std::fabs(signedDegrees(a.lon, a.lonew) - signedDegrees(b.lon, b.lonew)) <= 1e-6 &&
                          pdb::fieldText(a.gmt) == pdb::fieldText(b.gmt) && a.gmtew == b.gmtew && a.dls == b.dls &&
                          pdb::fieldText(a.elev) == pdb::fieldText(b.elev);
        EXPECT_TRUE(same) << "place " << i + 1 << ": " << pdb::fieldText(a.name) << " " << pdb::fieldText(a.lat) << " "
                          << pdb::fieldText(a.lon) << " " << pdb::fieldText(a.elev) << " " << pdb::fieldText(a.gmt)
                          << " " << int{a.gmtew} << " " << int{a.dls} << " came back as " << pdb::fieldText(b.name)
                          << " " << pdb::fieldText(b.lat) << " " << pdb::fieldText(b.lon) << " "
                          << pdb::fieldText(b.elev) << " " << pdb::fieldText(b.gmt) << " " << int{b.gmtew} << " "
                          << int{b.dls};
        failures += same ? 0 : 1;
    }
}

TEST(quilomapRun, RoundTripOfTheBundledExample)
{
    TempDir dir;
    // Uses a database kept as a file among the examples, so this trip does not depend on the
    // records the test helpers build.
    expectSamePlaces(roundTrip(dir, testutil::readFile(EXAMPLES_DIR "/expected/Places.pdb")));
}

TEST(quilomapRun, RoundTripOfAFullDatabase)
{
    TempDir dir;
    // The header's count has 16 bits and includes the three leading records, so no more than 65535
    // - 3 = 65532 locations can be counted. This tests the trip at the allowed maximum.
    expectSamePlaces(roundTrip(dir, maprecords::database(generatedPlaces(pdb::maxLocations))));
}

// Elevations in feet and free text, offsets with a fraction or minutes, and
// every DLS number and direction come back as stored.
TEST(quilomapRun, RoundTripKeepsZoneFieldsAndElevationText)
{
    TempDir dir;
    std::vector<Fields> places = generatedPlaces(1000);
    places.push_back({"Feet", "1", 'N', "2", 'E', "57 ft", "5.5", 'E', 3});
    places.push_back({"Free", "1", 'N', "2", 'E', "hilltop", "12:30", 'W', 6});
    places.push_back({"No elevation", "1", 'N', "2", 'E', "", "0", 'W', 0});
    places.push_back({"Decimal", "1", 'N', "2", 'E', "-12.5", "1", 'E', 5});
    // These characters need escaping in GPX, so the text survives only if quilomap escapes it and
    // quiloway undoes that exactly once.
    places.push_back({"Markup", "1", 'N', "2", 'E', "<5> & \"m\"", "3", 'W', 1});
    expectSamePlaces(roundTrip(dir, maprecords::database(places)));
}

// ---- inputs read, not mapped

// A FIFO and standard input, each larger than a pipe holds at once, give the
// map the same database gives from a regular file.
TEST(quilomapRun, FifoAndStandardInputReadWhole)
{
    TempDir dir;
    // At 70 bytes a record this is about 350,000 bytes, well over the 65,536 a Linux pipe holds by
    // default, so a single read cannot fetch it all.
    const std::string db = maprecords::database(generatedPlaces(5000));
    dir.write("in.pdb", db);
    const auto fromFile = run(QUILOMAP_BIN, {"in.pdb"}, dir.path());
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;

    const auto fromStdin = run(QUILOMAP_BIN, {"-"}, dir.path(), {.input = db});
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_TRUE(testutil::sameBytes(fromFile.out, fromStdin.out));

    ASSERT_EQ(::mkfifo(dir.file("in.fifo").c_str(), 0600), 0);
    // Started without waiting, since quilomap has to be reading while the test writes. Opening the
    // FIFO for writing first would block with nobody to open the other end.
    testutil::Child child(QUILOMAP_BIN, {"-o", "map.gpx", "in.fifo"}, dir.path());
    const int fifo = ::open(dir.file("in.fifo").c_str(), O_WRONLY);  // waits for quilomap to open it
    ASSERT_GE(fifo, 0);
    // Blocks whenever the pipe is full and goes on as quilomap drains it, so the full size is
    // expected from one call. The close after it gives quilomap its end of file and must come
    // before the wait, or both would wait for each other.
    EXPECT_EQ(::write(fifo, db.data(), db.size()), static_cast<ssize_t>(db.size()));
    ::close(fifo);
    const auto fromFifo = child.wait();
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_TRUE(testutil::sameBytes(fromFile.out, dir.read("map.gpx")));
}

// A map file's databases are read a window at a time, standard output's
// whole: the two give the same bytes, in every format and for databases in
// a row, with records split between windows, and a bad place far into a
// file is reported by its place among all of that file's records.
TEST(quilomapRun, DatabaseReadInWindowsGivesWhatWholeGives)
{
    TempDir dir;
    std::vector<Fields> places = generatedPlaces(pdb::maxLocations);
    dir.write("big.pdb", maprecords::database(places));
    dir.write("small.pdb", maprecords::database({three[0]}));
    for (const std::string format : {"gpx", "kml", "geojson"}) {
        // The small database between two large ones checks that nothing of one file's reading
        // carries over into the next.
        const std::vector<std::string> inputs{"big.pdb", "small.pdb", "big.pdb"};
        std::vector<std::string> args{"-f", format};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const auto whole = run(QUILOMAP_BIN, args, dir.path());
        ASSERT_EQ(whole.status, 0) << whole.err;
        // Added only after the run to standard output, so the two runs differ in nothing but -o.
        // The name map has no extension; -f decides the format.
        args.insert(args.begin(), {"-o", "map"});
        const auto windows = run(QUILOMAP_BIN, args, dir.path());
        EXPECT_EQ(windows.status, 0) << windows.err;
        EXPECT_TRUE(testutil::sameBytes(whole.out, dir.read("map"))) << format;
    }
    // Index 60000 is place 60001 in the message. The number counts within big.pdb alone, though
    // small.pdb and its one place come before it.
    places[60000].lat = "95:0.0";
    dir.write("big.pdb", maprecords::database(places));
    const auto bad = run(QUILOMAP_BIN, {"-o", "map.gpx", "small.pdb", "big.pdb"}, dir.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "quilomap: big.pdb: place 60001: the latitude '95:0.0' is past 90 degrees\n");
    // The places before the bad one were good, yet no part of a map may remain.
    EXPECT_FALSE(dir.exists("map.gpx"));
}

// Databases read in part stay open until the map is written: more of them
// than the soft limit on open files allows still make a map, the hard
// limit being higher.
TEST(quilomapRun, MoreDatabasesThanTheSoftOpenFileLimit)
{
    TempDir dir;
    dir.write("big.pdb", maprecords::database(generatedPlaces(2000)));
    std::vector<std::string> args{"-o", "map.geojson"};
    // The same name forty times is enough, as each argument is an input of its own.
    args.insert(args.end(), 40, "big.pdb");
    testutil::RunOptions options;
    // Standard input, output and error already use three of the 16, so forty databases cannot all
    // be open unless quilomap raises the limit itself.
    options.openFileLimit = 16;
    const auto result = run(QUILOMAP_BIN, args, dir.path(), options);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string map = dir.read("map.geojson");
    std::size_t features = 0;
    // The closing quote in the search text keeps "FeatureCollection" from being counted. Generated
    // names cannot match either, as their letters include no capital F.
    for (std::size_t at = map.find("\"Feature\""); at != std::string::npos; at = map.find("\"Feature\"", at + 1))
        ++features;
    EXPECT_EQ(features, 40u * 2000u);
}

// A database cut short by another process while quilomap reads it: whatever
// the moment, a whole map or a message and no map, never a crash (a mapping
// of the file ends the program with SIGBUS when its pages go).
TEST(quilomapRun, InputCutShortWhileRead)
{
    TempDir dir;
    const std::string db = maprecords::database(generatedPlaces(pdb::maxLocations));
    for (int round = 0; round < 10; ++round) {
        // Written afresh each round, because the round before left it cut.
        dir.write("in.pdb", db);
        // Removes a map from an earlier successful round, which would otherwise make the checks on
        // its existence meaningless; a file that is not there is no error.
        std::filesystem::remove(dir.file("map.gpx"));
        testutil::Child child(QUILOMAP_BIN, {"-o", "map.gpx", "in.pdb"}, dir.path());
        // Cut as soon as quilomap has the file open, later each round.
        const std::string fd3 = "/proc/" + std::to_string(child.pid()) + "/fd/3";
        // The number of tries is bounded so that the loop ends even if quilomap finishes before
        // descriptor 3 is seen. The pause after it grows from 0 to 4.5 milliseconds over the ten
        // rounds.
        for (int tries = 0; tries < 100000 && !std::filesystem::exists(fd3); ++tries) {}
        ::usleep(static_cast<useconds_t>(round * 500));
        // Shortens the file in place, so the descriptor quilomap holds sees the change; writing a
        // new file under the same name would leave the old one whole for it.
        ASSERT_EQ(::truncate(dir.file("in.pdb").c_str(), static_cast<off_t>(db.size() / 2 + 7)), 0);
        const auto r = child.wait();
        // Either outcome is right, depending on how far the reading had got, but the two must not
        // mix: success means no message and a map.
        if (r.status == 0) {
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(dir.exists("map.gpx"));
            continue;
        }
        EXPECT_EQ(r.status, 1) << "round " << round << ": " << r.err;
        // Only the beginning is fixed, since the rest of the message depends on the moment the cut
        // is noticed.
        EXPECT_TRUE(r.err.starts_with("quilomap: in.pdb: ")) << r.err;
        EXPECT_FALSE(dir.exists("map.gpx"));
    }
}

}  // namespace
