// Our files against two third-party tools: the Perl module Palm::PDB reads the
// databases quilopack writes and writes one that quilodump reads; gpsbabel
// writes the GPX files that quiloway reads. A missing tool skips these tests,
// or fails them when QUILO_REQUIRE_THIRD_PARTY=1.
#include "testutil.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace {

using testutil::findInPath;
using testutil::requireTool;
using testutil::run;
using testutil::sameBytes;
using testutil::TempDir;

const std::string dumpScript = TESTS_DIR "/pdb_dump.pl";
const std::string writeScript = TESTS_DIR "/pdb_write.pl";

// ---- finding the tools

struct Tools {
    std::string perl;  // empty unless Palm::PDB loads in it
    std::string gpsbabel;
};

const Tools& tools()
{
    static const Tools found = [] {
        Tools t;
        const std::string perl = findInPath("perl");
        TempDir dir;
        if (!perl.empty() && run(perl, {"-MPalm::Raw", "-e", "1"}, dir.path()).status == 0)
            t.perl = perl;
        t.gpsbabel = findInPath("gpsbabel");
        return t;
    }();
    return found;
}

class PalmPdbTest : public ::testing::Test {
protected:
    void SetUp() override { requireTool(!tools().perl.empty(), "Palm::PDB", "libpalm-pdb-perl"); }
};

class GpsbabelTest : public ::testing::Test {
protected:
    void SetUp() override { requireTool(!tools().gpsbabel.empty(), "gpsbabel", "gpsbabel"); }
};

using testutil::caseName;

// ---- places, as CSV lines and as the 70-byte records that hold them

struct Place {
    std::string name;  // in the handheld's character set, as the record holds it
    std::string lat;
    char ns;
    std::string lon;
    char ew;
    std::string elev;
    std::string gmt;
    char gmtew;
    int dls;
    std::string text = "";  // the name in the CSV file (UTF-8) when it differs
};

std::string csvText(const std::vector<Place>& places)
{
    std::string csv;
    for (const Place& p : places)
        csv += (p.text.empty() ? p.name : p.text) + "," + p.lat + "," + p.ns + "," + p.lon + "," + p.ew + "," + p.elev +
               "," + p.gmt + "," + p.gmtew + "," + std::to_string(p.dls) + "\n";
    return csv;
}

// The text followed by zero bytes up to the field's width.
std::string field(const std::string& text, std::size_t width)
{
    std::string bytes = text;
    bytes.resize(width, '\0');
    return bytes;
}

// Name 18, latitude 14, longitude 14, elevation 14, GMT offset 6, then one
// byte each for north, east, GMT east and the DLS number.
std::string recordBytes(const Place& p)
{
    return field(p.name, 18) + field(p.lat, 14) + field(p.lon, 14) + field(p.elev, 14) + field(p.gmt, 6) +
           char(p.ns == 'N') + char(p.ew == 'E') + char(p.gmtew == 'E') + char(p.dls);
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}

const std::vector<std::string> leadingRecords{std::string(2, '\0'), std::string(8, '\0'), std::string(14, '\0')};

// Places stored as typed (conversion off), names in no order.
const std::vector<Place> mixed{
    {"tide pool", "33:53.49", 'S', "151:16.602", 'E', "2 m", "10", 'E', 1},
    {"Cape Point", "34:21.42", 'S', "18:29.82", 'E', "238 m", "2", 'E', 0},
    {"ABCDEFGHIJKLMNOPQ", "1234567890123", 'N', "1234567890123", 'W', "1234567890123", "12:30", 'W', 6},
    {"Z\xfcrich", "47.3769", 'N', "8.5417", 'E', "408 m", "1", 'E', 2, "Z\xc3\xbcrich"},
    {"Anchorage", "61.2181", 'N', "149.9003", 'W', "", "9", 'W', 4},
};
// The same in byte order of their names, as sorting stores them.
const std::vector<Place> mixedSorted{mixed[2], mixed[4], mixed[1], mixed[3], mixed[0]};

// Names in UTF-8 in the CSV file, in code page 1252 in the records.
const std::vector<Place> accented{
    {"Caf\xe9 de Flore", "48:51.25", 'N', "2:19.97", 'E', "35 m", "1", 'E', 2, "Caf\xc3\xa9 de Flore"},
    {"\xd1"
     "and\xfa",
     "34:36", 'S', "58:22", 'W', "", "3", 'W', 0,
     "\xc3\x91"
     "and\xc3\xba"},
    {"\xd8resund", "55:34", 'N', "12:49", 'E', "", "1", 'E', 2, "\xc3\x98resund"},
    {"\x80 \x93Quote\x94", "1", 'N', "2", 'E', "3 m", "4", 'E', 5, "\xe2\x82\xac \xe2\x80\x9cQuote\xe2\x80\x9d"},
    {"\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0", "1", 'N', "2", 'E', "", "0", 'E', 0,
     "\xc3\x80\xc3\x81\xc3\x82\xc3\x83\xc3\x84\xc3\x85\xc3\x86\xc3\x87\xc3\x88\xc3\x89\xc3\x8a\xc3\x8b"
     "\xc3\x8c\xc3\x8d\xc3\x8e\xc3\x8f\xc3\x90"},
};
// A name the set cannot hold: stored as '?', one for each character.
const Place tokyo{"??", "35:41", 'N', "139:41", 'E', "40 m", "9", 'E', 0, "\xe6\x9d\xb1\xe4\xba\xac"};

const Place home{"Home", "38:7.38", 'N', "77:2.19", 'W', "17 m", "5", 'W', 4};

// Numbered places in descending name order. With more than 840 the last records
// start past byte 65535; with more than 8178 so does the first.
std::vector<Place> manyPlaces(int count)
{
    std::vector<Place> places;
    for (int i = count - 1; i >= 0; --i) {
        std::string number = std::to_string(i);
        number.insert(0, 4 - number.size(), '0');
        places.push_back({"Place " + number, std::to_string(i % 90) + ":" + number, i % 2 ? 'N' : 'S',
                          std::to_string(i % 180) + "." + number, i % 3 ? 'E' : 'W', number + " m",
                          std::to_string(i % 13), i % 5 ? 'W' : 'E', i % 7});
    }
    return places;
}

// ---- what Palm::PDB reads

struct PdbRecord {
    unsigned long id = 0;
    unsigned long offset = 0;
    std::string hex;
};

struct PdbDump {
    int status = -1;
    std::string err;
    std::map<std::string, std::string> header;  // first word of a line -> the rest
    std::vector<PdbRecord> records;
};

PdbDump loadWithPalmPdb(const TempDir& dir, const std::string& file)
{
    const auto r = run(tools().perl, {dumpScript, file}, dir.path());
    PdbDump dump{r.status, r.err, {}, {}};
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "record") {
            PdbRecord rec;
            std::istringstream(rest) >> rec.id >> rec.offset >> rec.hex;
            dump.records.push_back(rec);
        } else {
            dump.header[key] = rest;
        }
    }
    return dump;
}

// Builds the database with quilopack and has Palm::PDB load it; checks the
// header and every record against the places in their stored order.
PdbDump packAndLoad(const TempDir& dir, const std::vector<std::string>& args, const std::vector<Place>& places,
                    const std::string& file, const std::string& dbName, const std::vector<Place>& stored)
{
    dir.write("places.csv", csvText(places));
    const auto unixSeconds = [] {
        return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()).time_since_epoch().count();
    };
    const auto before = unixSeconds();
    const auto pack = run(QUILOPACK_BIN, args, dir.path());
    const auto after = unixSeconds();
    EXPECT_EQ(pack.status, 0) << pack.out << pack.err;

    PdbDump db = loadWithPalmPdb(dir, file);
    EXPECT_EQ(db.status, 0) << db.err;
    EXPECT_EQ(db.header["name"], dbName);
    EXPECT_EQ(db.header["type"], "Data");
    EXPECT_EQ(db.header["creator"], "QuLo");
    // The module names the backup flag 0x0008 twice; no other flag is set.
    EXPECT_EQ(db.header["attributes"], "Backup backup");
    EXPECT_EQ(db.header["version"], "1");
    const long ctime = std::atol(db.header["ctime"].c_str());
    EXPECT_GE(ctime, before);
    EXPECT_LE(ctime, after);
    EXPECT_EQ(db.header["mtime"], db.header["ctime"]);

    const std::size_t n = leadingRecords.size() + stored.size();
    EXPECT_EQ(db.header["records"], std::to_string(n));
    EXPECT_EQ(db.records.size(), n) << db.err;
    for (std::size_t i = 0; i < std::min(n, db.records.size()); ++i) {
        const std::string expected =
            hex(i < leadingRecords.size() ? leadingRecords[i] : recordBytes(stored[i - leadingRecords.size()]));
        EXPECT_EQ(db.records[i].id, i + 1);
        EXPECT_EQ(db.records[i].hex, expected) << "record " << i + 1;
        if (db.records[i].hex != expected)
            break;
    }
    return db;
}

// ---- Palm::PDB reads what quilopack writes

struct PackCase {
    friend void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> args;
    std::string file;
    std::string dbName;
    std::vector<Place> places;  // in the CSV file
    std::vector<Place> stored;  // in the database
};

class PalmPdbReadsTest : public PalmPdbTest, public ::testing::WithParamInterface<PackCase> {};

TEST_P(PalmPdbReadsTest, DatabaseFromQuilopack)
{
    const PackCase& c = GetParam();
    TempDir dir;
    packAndLoad(dir, c.args, c.places, c.file, c.dbName, c.stored);
}

// Degree-minute text stays as it is when converted.
const Place southEast{"Cape Point", "34:21.42", 'S', "18:29.82", 'E', "238 m", "2", 'E', 0};

INSTANTIATE_TEST_SUITE_P(
    quilopack, PalmPdbReadsTest,
    ::testing::Values(
        PackCase{"no locations", {"places.csv", "Empty"}, "Empty.pdb", "Empty", {}, {}},
        PackCase{"one location", {"places.csv", "Home"}, "Home.pdb", "Home", {home}, {home}},
        PackCase{"sorted and converted",
                 {"places.csv", "Places"},
                 "Places.pdb",
                 "Places",
                 {home, southEast},
                 {southEast, home}},
        PackCase{"unsorted", {"places.csv", "Places", "n", "n"}, "Places.pdb", "Places", mixed, mixed},
        PackCase{"sorted", {"places.csv", "Places", "y", "n"}, "Places.pdb", "Places", mixed, mixedSorted},
        PackCase{"accented names", {"places.csv", "Places", "n", "n"}, "Places.pdb", "Places", accented, accented},
        PackCase{"name outside the set",
                 {"places.csv", "Places", "n", "n"},
                 "Places.pdb",
                 "Places",
                 {home, tokyo},
                 {home, tokyo}},
        PackCase{"name of 12 characters",
                 {"places.csv", "AVeryLongDatabaseName"},
                 "AVeryLongDat.pdb",
                 "AVeryLongDat",
                 {home},
                 {home}},
        PackCase{"empty name", {"places.csv", ".pdb"}, ".pdb", "", {home}, {home}}),
    testutil::byName);

using quilopackPalmPdb = PalmPdbTest;

TEST_F(quilopackPalmPdb, DatabasePastSixteenBitOffsets)
{
    std::vector<Place> places = manyPlaces(1000);
    std::vector<Place> sorted(places.rbegin(), places.rend());
    TempDir dir;
    const PdbDump db = packAndLoad(dir, {"places.csv", "Many", "y", "n"}, places, "Many.pdb", "Many", sorted);
    ASSERT_FALSE(db.records.empty());
    EXPECT_GT(db.records.back().offset, 0xFFFFu);
}

// ---- quilodump reads what Palm::PDB writes

struct WrittenCase {
    friend void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<Place> places;
};

class PalmPdbWritesTest : public PalmPdbTest, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(PalmPdbWritesTest, QuilodumpExports)
{
    const std::vector<Place>& places = GetParam().places;
    std::string description = "name Places\ntype Data\ncreator QuLo\nversion 1\nattributes Backup\n";
    for (const std::string& rec : leadingRecords)
        description += "record " + hex(rec) + "\n";
    for (const Place& p : places)
        description += "record " + hex(recordBytes(p)) + "\n";

    TempDir dir;
    const auto write = run(tools().perl, {writeScript, "backup.pdb"}, dir.path(), {description});
    ASSERT_EQ(write.status, 0) << write.err;

    const auto dump = run(QUILODUMP_BIN, {"backup.pdb"}, dir.path());
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, "Data saved in file: Places.csv\n");
    EXPECT_TRUE(sameBytes(csvText(places), dir.read("Places.csv")));
}

INSTANTIATE_TEST_SUITE_P(quilodump, PalmPdbWritesTest,
                         ::testing::Values(WrittenCase{"no locations", {}}, WrittenCase{"several", mixed},
                                           WrittenCase{"accented names", accented},
                                           WrittenCase{"first record past byte 65535", manyPlaces(9000)}),
                         testutil::byName);

// ---- quiloway reads the GPX that gpsbabel writes

// gpsbabel writes coordinates with nine decimals and elevations with three.
struct Waypoint {
    std::string name;  // the short name, not used by quiloway
    std::string desc;  // becomes the location name
    std::string lat;   // as written in GPX
    std::string lon;
    std::string ele;      // empty: none
    std::string csvName;  // the desc as read from the GPX, cut to 17 characters
    std::string latDM;    // the coordinates as quilopack converts them
    std::string lonDM;
};

const std::vector<Waypoint> table{
    {"WH", "White House", "38.897700000", "-77.036500000", "17.500", "White House", "38:53.862", "77:2.19"},
    {"TIDE", "Tide Pool", "-33.891500000", "151.276700000", "2.000", "Tide Pool", "33:53.49", "151:16.602"},
    {"CAPE", "Cape Reinga Lighthouse", "-34.426200000", "172.677500000", "", "Cape Reinga Light", "34:25.572",
     "172:40.65"},
    {"DEAD", "Dead Sea Shore", "31.559000000", "35.473200000", "-430.000", "Dead Sea Shore", "31:33.54", "35:28.392"},
    {"DATE", "Date Line", "-16.779100000", "-179.999900000", "", "Date Line", "16:46.746", "179:59.994"},
    {"JUNO", "Juneau Harbour", "58.301900000", "-134.419700000", "3.000", "Juneau Harbour", "58:18.114", "134:25.182"},
    {"ZUR", "Z\xc3\xbcrich", "47.376900000", "8.541700000", "408.000", "Z\xc3\xbcrich", "47:22.614", "8:32.502"},
    {"FISH", "Fish & Chips", "51.481600000", "-0.007600000", "0.000", "Fish & Chips", "51:28.896", "0:0.456"},
    {"EVER", "Everest Summit", "27.988100000", "86.925000000", "8848.860", "Everest Summit", "27:59.286", "86:55.5"},
};

const std::string gmt = "5,W,4";

std::string unsignedPart(const std::string& value) { return value.starts_with('-') ? value.substr(1) : value; }

char hemisphere(const std::string& value, char positive, char negative)
{
    return value.starts_with('-') ? negative : positive;
}

std::string elevation(const Waypoint& w) { return w.ele.empty() ? "" : w.ele + " m"; }

// The line quiloway writes for the waypoint.
std::string importedLine(const Waypoint& w)
{
    return w.csvName + "," + unsignedPart(w.lat) + "," + hemisphere(w.lat, 'N', 'S') + "," + unsignedPart(w.lon) + "," +
           hemisphere(w.lon, 'E', 'W') + "," + elevation(w) + "," + gmt + "\n";
}

// The line quilodump exports for it after quilopack has converted its coordinates.
std::string exportedLine(const Waypoint& w)
{
    return w.csvName + "," + w.latDM + "," + hemisphere(w.lat, 'N', 'S') + "," + w.lonDM + "," +
           hemisphere(w.lon, 'E', 'W') + "," + elevation(w) + "," + gmt + "\n";
}

std::string importedLines()
{
    std::string lines;
    for (const Waypoint& w : table)
        lines += importedLine(w);
    return lines;
}

std::string unicsv()
{
    std::string csv = "name,desc,lat,lon,alt\n";
    for (const Waypoint& w : table)
        csv += w.name + "," + w.desc + "," + w.lat + "," + w.lon + "," + w.ele + "\n";
    return csv;
}

std::string xmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// The table as GPX whose waypoint lines give lon before lat.
std::string lonFirstGpx()
{
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"quilo tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const Waypoint& w : table) {
        gpx += "<wpt lon=\"" + w.lon + "\" lat=\"" + w.lat + "\">\n";
        if (!w.ele.empty())
            gpx += "  <ele>" + w.ele + "</ele>\n";
        gpx += "  <name>" + xmlText(w.name) + "</name>\n  <desc>" + xmlText(w.desc) + "</desc>\n</wpt>\n";
    }
    return gpx + "</gpx>\n";
}

testutil::RunResult gpsbabel(const TempDir& dir, const std::vector<std::string>& args)
{
    const auto r = run(tools().gpsbabel, args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

// quiloway's CSV from the GPX file.
std::string quiloway(const TempDir& dir, const std::string& gpx)
{
    const auto r = run(QUILOWAY_BIN, {gpx, "places", gmt}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return dir.read("places.csv");
}

class GpsbabelGpxTest : public GpsbabelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GpsbabelGpxTest, ThroughAllThreePrograms)
{
    TempDir dir;
    dir.write("table.csv", unicsv());
    gpsbabel(dir, {"-i", "unicsv", "-f", "table.csv", "-o", GetParam(), "-F", "table.gpx"});
    EXPECT_EQ(quiloway(dir, "table.gpx"), importedLines());

    const auto pack = run(QUILOPACK_BIN, {"places.csv", "Places"}, dir.path());
    EXPECT_EQ(pack.status, 0);
    EXPECT_EQ(pack.out, "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n");
    EXPECT_EQ(pack.err, "");

    std::filesystem::create_directory(dir.file("export"));
    const auto dump = run(QUILODUMP_BIN, {"../Places.pdb"}, dir.file("export"));
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::vector<Waypoint> sorted = table;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.csvName < b.csvName; });
    std::string exported;
    for (const Waypoint& w : sorted)
        exported += exportedLine(w);
    EXPECT_EQ(dir.read("export/Places.csv"), exported);
}

INSTANTIATE_TEST_SUITE_P(quiloway, GpsbabelGpxTest, ::testing::Values("gpx", "gpx,gpxver=1.1"),
                         [](const auto& test) { return caseName(test.param); });

// Some writers give lon first; gpsbabel reads the same places from that file
// as quiloway does, and writes them back lat first.
using quilowayGpsbabel = GpsbabelTest;

TEST_F(quilowayGpsbabel, LonBeforeLat)
{
    TempDir dir;
    dir.write("lonfirst.gpx", lonFirstGpx());
    EXPECT_EQ(quiloway(dir, "lonfirst.gpx"), importedLines());

    gpsbabel(dir, {"-i", "gpx", "-f", "lonfirst.gpx", "-o", "gpx", "-F", "latfirst.gpx"});
    const std::string latFirst = dir.read("latfirst.gpx");
    EXPECT_NE(latFirst.find("<wpt lat="), std::string::npos) << latFirst;
    EXPECT_EQ(quiloway(dir, "latfirst.gpx"), importedLines());
}

}  // namespace
