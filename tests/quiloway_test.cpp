#include "driver.h"
#include "scanner.h"
#include "testutil.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;


std::string waypoint(const std::string& lat, const std::string& lon, const std::string& body)
{
    return "<wpt lat=\"" + lat + "\" lon=\"" + lon + "\">\n" + body + "</wpt>\n";
}

const std::string gpxHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\" creator=\"test\">\n";
const std::string gpxTail = "</gpx>\n";
// A whole GPX file around the waypoints.
std::string gpx(const std::string& waypoints) { return gpxHead + waypoints + gpxTail; }

const std::string whiteHouse =
    waypoint("38.8977", "-77.0365", "  <ele>17.5</ele>\n  <name>WH</name>\n  <desc>White House</desc>\n");
const std::string whiteHouseLine = "White House,38.8977,N,77.0365,W,17.5 m,";

struct Scan {
    std::string csv;
    std::string err;
    ScanResult result;
};

Scan scan(const std::string& gpx, std::string_view gmt = "0,W,0", std::size_t blockSize = 1 << 18)
{
    std::istringstream in(gpx);
    std::ostringstream csv, err;
    Scan s;
    s.result = scanWaypoints(in, csv, gmt, err, blockSize);
    s.csv = csv.str();
    s.err = err.str();
    return s;
}

// Block sizes that put every tag, text and reference across a block end somewhere.
const std::vector<std::size_t> blockSizes{1, 2, 3, 7, 64, 1 << 18};

// ---- the waypoint scan

struct ScanCase {
    const char* name;
    std::string gpx;
    std::string csv;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTest, Lines)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, "");
        EXPECT_TRUE(s.result.ok());
    }
}

const std::string longDesc = "<desc>" + std::string(100, 'a') + "</desc>\n";
const std::string farApart = "<wpt lat=\"38.5\"" + std::string(70, ' ') + " lon=\"-77.1\">\n<desc>Far</desc>\n</wpt>\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerTest,
    ::testing::Values(
        ScanCase{"white house", gpx(whiteHouse), whiteHouseLine + "0,W,0\n"},
        ScanCase{"crlf line ends",
                 gpx("<wpt lat=\"38.8977\" lon=\"-77.0365\">\r\n<ele>17.5</ele>\r\n<desc>White House</desc>\r\n</wpt>\r\n"),
                 whiteHouseLine + "0,W,0\n"},
        ScanCase{"desc cut to 17", gpx(waypoint("1", "2", "<desc>ABCDEFGHIJKLMNOPQRSTUVWXY</desc>\n")),
                 "ABCDEFGHIJKLMNOPQ,1,N,2,E,,0,W,0\n"},
        ScanCase{"desc of 17 kept whole", gpx(waypoint("1", "2", "<desc>ABCDEFGHIJKLMNOPQ</desc>\n")),
                 "ABCDEFGHIJKLMNOPQ,1,N,2,E,,0,W,0\n"},
        ScanCase{"elevation cut to 10", gpx(waypoint("1", "2", "<desc>A</desc>\n<ele>1234.56789012</ele>\n")),
                 "A,1,N,2,E,1234.56789 m,0,W,0\n"},
        ScanCase{"no elevation", gpx(waypoint("38.1", "77.2", "<desc>Name</desc>\n")), "Name,38.1,N,77.2,E,,0,W,0\n"},
        ScanCase{"empty elevation", gpx(waypoint("1", "2", "<desc>A</desc>\n<ele></ele>\n")), "A,1,N,2,E, m,0,W,0\n"},
        ScanCase{"self-closing elevation", gpx(waypoint("1", "2", "<desc>A</desc>\n<ele/>\n")), "A,1,N,2,E, m,0,W,0\n"},
        ScanCase{"elevation cleared between waypoints",
                 gpx(waypoint("1", "2", "<desc>A</desc>\n<ele>5</ele>\n") + waypoint("3", "4", "<desc>B</desc>\n")),
                 "A,1,N,2,E,5 m,0,W,0\nB,3,N,4,E,,0,W,0\n"},
        ScanCase{"elements sharing a line",
                 gpx(waypoint("1", "2", "<name>N</name><desc>Used</desc>\n<sym>Flag</sym><ele>9</ele>\n")),
                 "Used,1,N,2,E,9 m,0,W,0\n"},
        ScanCase{"name when there is no desc", gpx(waypoint("1", "2", "<name>N</name>\n")), "N,1,N,2,E,,0,W,0\n"},
        ScanCase{"name when the desc is empty", gpx(waypoint("1", "2", "<desc> </desc><name>N</name>\n")),
                 "N,1,N,2,E,,0,W,0\n"},
        ScanCase{"desc before name", gpx(waypoint("1", "2", "<desc>D</desc><name>N</name>\n")), "D,1,N,2,E,,0,W,0\n"},
        ScanCase{"no desc and no name gives an empty name",
                 gpx(waypoint("1", "2", "<desc>First</desc>\n") + waypoint("3", "4", "<ele>7</ele>\n")),
                 "First,1,N,2,E,,0,W,0\n,3,N,4,E,7 m,0,W,0\n"},
        ScanCase{"closed on its opening line",
                 gpx("<wpt lat=\"1\" lon=\"2\"><desc>Own</desc></wpt>\n" + waypoint("3", "4", "<desc>Next</desc>\n<ele>8</ele>\n")),
                 "Own,1,N,2,E,,0,W,0\nNext,3,N,4,E,8 m,0,W,0\n"},
        ScanCase{"self-closing waypoint", gpx("<wpt lat=\"1\" lon=\"2\"/>\n" + waypoint("3", "4", "<desc>Next</desc>\n")),
                 ",1,N,2,E,,0,W,0\nNext,3,N,4,E,,0,W,0\n"},
        ScanCase{"elements on the </wpt> line",
                 gpx("<wpt lat=\"1\" lon=\"2\">\n<desc>Kept</desc>\n<ele>5</ele></wpt>\n"
                     "<wpt lat=\"3\" lon=\"4\">\n<desc>Own</desc></wpt>\n"),
                 "Kept,1,N,2,E,5 m,0,W,0\nOwn,3,N,4,E,,0,W,0\n"},
        ScanCase{"route track and metadata ignored",
                 gpx("<metadata>\n<desc>File</desc>\n</metadata>\n<rte>\n<rtept lat=\"5\" lon=\"6\">\n"
                     "<desc>Route</desc>\n</rtept>\n</rte>\n<trk><trkseg>\n<trkpt lat=\"7\" lon=\"8\">\n"
                     "<ele>9</ele>\n</trkpt>\n</trkseg></trk>\n"),
                 ""},
        ScanCase{"last desc and ele taken",
                 gpx(waypoint("1", "2", "<desc>One</desc>\n<ele>1</ele>\n<desc>Two</desc>\n<ele>2</ele>\n")),
                 "Two,1,N,2,E,2 m,0,W,0\n"},
        ScanCase{"hemispheres from the sign", gpx(waypoint("-33.8915", "151.2767", "<desc>Tide Pool</desc>\n")),
                 "Tide Pool,33.8915,S,151.2767,E,,0,W,0\n"},
        ScanCase{"plus sign dropped", gpx(waypoint("+38.5", "+77.25", "")), ",38.5,N,77.25,E,,0,W,0\n"},
        ScanCase{"white space around the values", gpx(waypoint(" \t-38.5\n", " 77.25 ", "")),
                 ",38.5,S,77.25,E,,0,W,0\n"},
        ScanCase{"lon before lat", gpx("<wpt lon=\"-77.0365\" lat=\"38.8977\">\n<desc>White House</desc>\n</wpt>\n"),
                 "White House,38.8977,N,77.0365,W,,0,W,0\n"},
        ScanCase{"attributes far apart", gpx(farApart), "Far,38.5,N,77.1,W,,0,W,0\n"},
        ScanCase{"nine decimals west", gpx(waypoint("48.429000000", "-124.995996000", "")),
                 ",48.429000000,N,124.995996000,W,,0,W,0\n"},
        ScanCase{"unsigned value cut to 13", gpx(waypoint("-12.34567890123456", "123.45678901234", "")),
                 ",12.3456789012,S,123.456789012,E,,0,W,0\n"},
        ScanCase{"long desc", gpx(waypoint("1", "2", longDesc)), std::string(17, 'a') + ",1,N,2,E,,0,W,0\n"},
        ScanCase{"tags are case-sensitive",
                 gpx(waypoint("1", "2", "<DESC>Upper</DESC>\n") + "<WPT lat=\"3\" lon=\"4\"/>\n"), ",1,N,2,E,,0,W,0\n"},
        ScanCase{"waypoints only in a gpx root", "<other>\n" + waypoint("1", "2", "") + "</other>\n", ""},
        ScanCase{"waypoints only as children of the root",
                 gpx("<extensions>\n" + waypoint("1", "2", "") + "</extensions>\n" + waypoint("3", "4", "")),
                 ",3,N,4,E,,0,W,0\n"},
        ScanCase{"ctrl-z ends the input", gpx(waypoint("1", "2", "")) + "\x1a" + waypoint("3", "4", ""),
                 ",1,N,2,E,,0,W,0\n"},
        ScanCase{"no waypoint", gpx(""), ""}, ScanCase{"empty file", "", ""}),
    testutil::byName);

TEST(Scanner, TripleEndsEveryLine)
{
    const Scan s = scan(gpx(whiteHouse + waypoint("1", "2", "<desc>B</desc>\n")), "5,W,4");
    EXPECT_EQ(s.csv, whiteHouseLine + "5,W,4\nB,1,N,2,E,,5,W,4\n");
    EXPECT_EQ(s.result.written, 2u);
}

// ---- element text

struct TextCase {
    const char* name;
    std::string body;  // the waypoint's children
    std::string field;  // the name written
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, NameField)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(gpx(waypoint("1", "2", GetParam().body)), "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().field + ",1,N,2,E,,0,W,0\n");
        EXPECT_EQ(s.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextTest,
    ::testing::Values(
        TextCase{"predefined entities", "<desc>&lt;a&gt; &amp; &quot;b&apos;</desc>", "<a> & \"b'"},
        TextCase{"character references", "<desc>Caf&#233; &#x2192; &#X41;</desc>", "Caf\xc3\xa9 \xe2\x86\x92 &#X41;"},
        TextCase{"undefined entity kept", "<desc>Fish &chips; here</desc>", "Fish &chips; here"},
        TextCase{"bare ampersand kept", "<desc>Fish & Chips</desc>", "Fish & Chips"},
        TextCase{"markup inside left out", "<desc>A <b>Bold</b> word</desc>", "A Bold word"},
        TextCase{"cdata is text", "<desc><![CDATA[<wpt> & </wpt>]]></desc>", "<wpt> & </wpt>"},
        TextCase{"comment inside left out", "<desc>Ab<!-- </desc> -->cd</desc>", "Abcd"},
        TextCase{"short cdata, comment and instruction", "<desc><![CDATA[a]]>b<!---->c<?p?>d<!--x-->e</desc>", "abcde"},
        TextCase{"white space collapsed and trimmed", "<desc>\n   Old \t\r\n Mill  </desc>", "Old Mill"},
        TextCase{"commas left out", "<desc>Paris, France</desc>", "Paris France"},
        TextCase{"a lone comma leaves no double space", "<desc>a , b</desc>", "a b"},
        TextCase{"control bytes left out", "<desc>A\x01" "B\x7f" "C</desc>", "ABC"},
        TextCase{"cut never splits a character", "<desc>\xe3\x82\xa8\xe3\x83\x83\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xab"
                                                 "\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                                                 "\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                                                 "\xe5\xa1\x94</desc>",
                 "\xe3\x82\xa8\xe3\x83\x83\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xab\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                 "\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                 "\xe5\xa1\x94"},
        TextCase{"cut leaves no space at the end", "<desc>ABCDEFGHIJKLMNOP QRS</desc>", "ABCDEFGHIJKLMNOP"},
        TextCase{"nested desc is not the waypoint's",
                 "<link href=\"x\"><desc>Link</desc><text>T</text></link><name>Own</name>", "Own"},
        TextCase{"prefixed children", "<gpx:name>Pre</gpx:name>", "Pre"},
        TextCase{"text in the waypoint itself ignored", "Loose <name>N</name> text", "N"},
        TextCase{"bytes that are not UTF-8 fill no more than the room",
                 "<desc>A" + std::string(200, '\x80') + " B</desc>", "A" + std::string(75, '\x80')}),
    testutil::byName);

// ---- waypoints without usable coordinates

struct SkipCase {
    const char* name;
    std::string gpx;
    std::string csv;
    std::string err;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkippedWaypointTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedWaypointTest, ReportedAndOthersWritten)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, GetParam().err);
        EXPECT_EQ(s.result.skipped, 1u);
    }
}

const std::string next = waypoint("3", "4", "<desc>Next</desc>\n");
const std::string nextLine = "Next,3,N,4,E,,0,W,0\n";
const std::string skipped = "Error: waypoint skipped, no usable lat or lon at line ";

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedWaypointTest,
    ::testing::Values(
        SkipCase{"lat missing", gpx("<wpt lon=\"2\">\n<desc>Lost</desc>\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lon=\"2\">\n"},
        SkipCase{"lon missing", gpx("<wpt lat=\"1\">\n<desc>Lost</desc>\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\"1\">\n"},
        SkipCase{"no closing quote", gpx("<wpt lat=\"1\" lon=\"2>\n<desc>Lost</desc>\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\"1\" lon=\"2>\n"},
        SkipCase{"empty value", gpx("<wpt lat=\"\" lon=\"2\">\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\"\" lon=\"2\">\n"},
        SkipCase{"only white space", gpx("<wpt lat=\" \" lon=\"2\">\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\" \" lon=\"2\">\n"},
        SkipCase{"only a sign", gpx("<wpt lat=\"-\" lon=\"2\">\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\"-\" lon=\"2\">\n"},
        SkipCase{"a comma in the value", gpx("<wpt lat=\"1,5\" lon=\"2\"/>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\"1,5\" lon=\"2\"/>\n"},
        SkipCase{"a line feed in the value", gpx("<wpt lat=\"1&#10;5\" lon=\"2\"/>\n" + next), nextLine,
                 skipped + "3: <wpt lat=\"1&#10;5\" lon=\"2\"/>\n"},
        SkipCase{"prefixed attribute", gpx("<wpt x:lat=\"1\" lon=\"2\"/>\n" + next), nextLine,
                 skipped + "3: <wpt x:lat=\"1\" lon=\"2\"/>\n"},
        SkipCase{"tag over several lines", gpx("<wpt\n  lon=\"2\"\n  >\n</wpt>\n" + next), nextLine,
                 skipped + "3: <wpt lon=\"2\" >\n"},
        SkipCase{"after a good waypoint", gpx(whiteHouse + "<wpt lon=\"2\">\n</wpt>\n"), whiteHouseLine + "0,W,0\n",
                 skipped + "8: <wpt lon=\"2\">\n"},
        SkipCase{"line counted past NUL bytes", gpx(std::string("<!-- \0 -->\n\0\n", 13) + "<wpt lon=\"2\"/>\n"), "",
                 skipped + "5: <wpt lon=\"2\"/>\n"},
        SkipCase{"CR line ends counted", gpx("\r\r\n\r<wpt lon=\"2\"/>\n"), "", skipped + "6: <wpt lon=\"2\"/>\n"},
        SkipCase{"long tag shown cut", gpx("<wpt lon=\"2\" " + std::string(100, 'x') + "=\"\"/>"), "",
                 skipped + "3: <wpt lon=\"2\" " + std::string(71, 'x') + "\n"}),
    testutil::byName);

// ---- input that ends too soon, and encodings

struct EndCase {
    const char* name;
    std::string gpx;
    std::string csv;
    std::string err;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTest, ReportedWithWhatWasRead)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, GetParam().err);
        EXPECT_FALSE(s.result.ok());
    }
}

const std::string endsInside = "Error: the GPX file ends inside ";

INSTANTIATE_TEST_SUITE_P(
    Cases, EndTest,
    ::testing::Values(
        EndCase{"inside a waypoint", gpxHead + whiteHouse + "<wpt lat=\"1\" lon=\"2\">\n<desc>Cut</desc>\n",
                whiteHouseLine + "0,W,0\nCut,1,N,2,E,,0,W,0\n", endsInside + "a waypoint begun at line 8\n"},
        EndCase{"inside a desc", gpxHead + "<wpt lat=\"1\" lon=\"2\">\n<desc>Cu", "Cu,1,N,2,E,,0,W,0\n",
                endsInside + "a waypoint begun at line 3\n"},
        EndCase{"after an ampersand", gpxHead + "<wpt lat=\"1\" lon=\"2\">\n<desc>A&amp", "A&amp,1,N,2,E,,0,W,0\n",
                endsInside + "a waypoint begun at line 3\n"},
        EndCase{"inside a tag", gpxHead + "<wpt lat=\"1\" lon=\"2\">\n<desc\n", ",1,N,2,E,,0,W,0\n",
                endsInside + "a tag begun at line 4\n" + endsInside + "a waypoint begun at line 3\n"},
        EndCase{"inside an opening waypoint tag", gpxHead + "<wpt lat=\"1\"\nlon=", "",
                endsInside + "a tag begun at line 3\n" + endsInside + "the gpx element begun at line 2\n"},
        EndCase{"inside a comment", gpx(whiteHouse) + "<!-- <wpt lat=\"1\" lon=\"2\">\n", whiteHouseLine + "0,W,0\n",
                endsInside + "a comment begun at line 9\n"},
        EndCase{"inside a cdata section", gpxHead + "<wpt lat=\"1\" lon=\"2\"><desc><![CDATA[Cut\n\n",
                "Cut,1,N,2,E,,0,W,0\n", endsInside + "a CDATA section begun at line 3\n" + endsInside +
                "a waypoint begun at line 3\n"},
        EndCase{"inside the gpx element", gpxHead + whiteHouse, whiteHouseLine + "0,W,0\n",
                endsInside + "the gpx element begun at line 2\n"},
        EndCase{"utf-16", std::string("\xff\xfe<\0?\0x\0m\0l\0", 12), "",
                "Error: cannot read a GPX file in the encoding UTF-16\n"},
        EndCase{"utf-16 without a byte-order mark", std::string("<\0?\0x\0m\0l\0", 10), "",
                "Error: cannot read a GPX file in the encoding UTF-16\n"},
        EndCase{"other declared encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n" + gpx(whiteHouse), "",
                "Error: cannot read a GPX file in the encoding Shift_JIS\n"}),
    testutil::byName);

struct EncodingCase {
    const char* name;
    std::string gpx;
    std::string csv;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, ReadAsUtf8)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, "");
    }
}

const std::string cafe = waypoint("1", "2", "<desc>Caf\xe9 \x80 5</desc>");

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingTest,
    ::testing::Values(
        EncodingCase{"byte-order mark", "\xef\xbb\xbf" + gpx(whiteHouse), whiteHouseLine + "0,W,0\n"},
        EncodingCase{"us-ascii", "<?xml version='1.0' encoding='US-ASCII'?><gpx>" + whiteHouse + "</gpx>",
                     whiteHouseLine + "0,W,0\n"},
        EncodingCase{"iso-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<gpx>" + cafe + "</gpx>",
                     "Caf\xc3\xa9 \xc2\x80 5,1,N,2,E,,0,W,0\n"},
        EncodingCase{"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<gpx>" + cafe + "</gpx>",
                     "Caf\xc3\xa9 \xe2\x82\xac 5,1,N,2,E,,0,W,0\n"}),
    testutil::byName);

// ---- the driver, run in a scratch directory

const std::string banner = "Convert a EasyGPS GPX format file to Palm OS Quilo CSV format file.\n";
const std::string usage = "\nUsage: quiloway \t\t\t\t -- Prompted input.\n"
                          "Usage: quiloway -h \t\t\t -- This help.\n"
                          "Usage: quiloway <GPX input file name> <CSV output file name> [<GMT,E/W,DLS>]\n"
                          "\nVersion Bld:330\n";
const std::string askGpx = "\nEnter the name of the GPX location file [.gpx]: ";
const std::string askCsv = "\nEnter the name of the Quilo CSV file (case preserved) [.csv]: ";
const std::string askGmt = "\nEnter optional GMT triple (GMT offset,E/W,DLS number e.g 5,W,4): ";
const std::string dialogue = banner + askGpx + askCsv + askGmt;
const std::string tooLong = "Error: file name longer than 99 characters: ";

struct DriverCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // standard input
    int status;
    std::string out;
    std::string err;
    std::string csvName;  // the file written, empty for none
    std::string csv;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> inputs{"bad.gpx", "folder.gpx", "in.gpx"};

class DriverTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override
    {
        dir.write("in.gpx", gpx(whiteHouse));
        dir.write("bad.gpx", gpx("<wpt lon=\"2\">\n</wpt>\n" + next));
        fs::create_directory(dir.file("folder.gpx"));
        home = fs::current_path();
        fs::current_path(dir.path());
    }
    void TearDown() override { fs::current_path(home); }

    testutil::TempDir dir;
    fs::path home;
};

TEST_P(DriverTest, Run)
{
    const DriverCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out, err;
    EXPECT_EQ(runQuiloway(c.args, in, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    std::vector<std::string> files = inputs;
    if (!c.csvName.empty()) {
        files.push_back(c.csvName);
        std::sort(files.begin(), files.end());
        EXPECT_TRUE(testutil::sameBytes(c.csv, dir.read(c.csvName)));
    }
    EXPECT_EQ(dir.list(), files);
}

const std::string gpx96(96, 'g');
const std::string csv95(95, 'c'), csv96(96, 'c');
const std::string triple99(99, '5'), triple100(100, '5');

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverTest,
    ::testing::Values(
        DriverCase{"usage", {"-h"}, "", 0, banner, usage, "", ""},
        DriverCase{"usage from a path", {"/data/in.gpx", "out"}, "", 0, banner, usage, "", ""},
        DriverCase{"one argument", {"absent.gpx"}, "", 1, banner, "CSV output file name required!\n", "", ""},
        DriverCase{"absent input gets .gpx", {"absent", "out"}, "", 1, banner, "Error: could not find absent.gpx\n", "", ""},
        DriverCase{"default triple", {"in", "out"}, "", 0, banner, "", "out.csv", whiteHouseLine + "0,W,0\n"},
        DriverCase{"triple upper-cased", {"in", "out", "5,e,0"}, "", 0, banner, "", "out.csv", whiteHouseLine + "5,E,0\n"},
        DriverCase{"fourth argument drops the triple", {"in", "out", "5,W,4", "extra"}, "", 0, banner, "", "out.csv",
                   whiteHouseLine + "0,W,0\n"},
        DriverCase{"short triple as typed", {"in", "out", "w"}, "", 0, banner, "", "out.csv", whiteHouseLine + "W\n"},
        DriverCase{"output name with a dot kept", {"in.gpx", "out.txt"}, "", 0, banner, "", "out.txt",
                   whiteHouseLine + "0,W,0\n"},
        DriverCase{"output in a missing directory", {"in", "missing/out"}, "", 1, banner,
                   "Error: could not create missing/out.csv\n", "", ""},
        DriverCase{"input is a directory", {"folder.gpx", "out"}, "", 1, banner, "Error: could not read folder.gpx\n", "", ""},
        DriverCase{"skipped waypoint", {"bad", "out"}, "", 1, banner, skipped + "3: <wpt lon=\"2\">\n", "out.csv", nextLine},
        DriverCase{"input name too long", {gpx96, "out"}, "", 1, banner, tooLong + gpx96 + ".gpx\n", "", ""},
        DriverCase{"output name too long", {"in", csv96}, "", 1, banner, tooLong + csv96 + ".csv\n", "", ""},
        DriverCase{"output name of 99 characters", {"in", csv95}, "", 0, banner, "", csv95 + ".csv", whiteHouseLine + "0,W,0\n"},
        DriverCase{"triple too long", {"in", "out", triple100}, "", 1, banner,
                   "Error: GMT triple longer than 99 characters: " + triple100 + "\n", "", ""},
        DriverCase{"triple of 99 characters", {"in", "out", triple99}, "", 0, banner, "", "out.csv",
                   whiteHouseLine + triple99 + "\n"},
        DriverCase{"dialogue", {}, "in\nout\n5,w,4\n", 0, dialogue, "", "out.csv", whiteHouseLine + "5,W,4\n"},
        DriverCase{"dialogue one-character triple", {}, "in\nout\nw\n", 0, dialogue, "", "out.csv",
                   whiteHouseLine + "0,W,0\n"},
        DriverCase{"dialogue two-character triple", {}, "in\nout\n5w\n", 0, dialogue, "", "out.csv", whiteHouseLine + "5W\n"},
        DriverCase{"dialogue empty output name", {}, "in.gpx\n\n\n", 0, dialogue, "", ".csv", whiteHouseLine + "0,W,0\n"},
        DriverCase{"dialogue input ends early", {}, "in", 0, dialogue, "", ".csv", whiteHouseLine + "0,W,0\n"},
        DriverCase{"dialogue absent input", {}, "absent\n", 1, banner + askGpx, "Error: could not find absent.gpx\n", "", ""},
        DriverCase{"dialogue without any answer", {}, "", 1, banner + askGpx, "Error: could not find .gpx\n", "", ""},
        DriverCase{"dialogue output name too long", {}, "in\n" + csv96 + "\n", 1, banner + askGpx + askCsv,
                   tooLong + csv96 + ".csv\n", "", ""},
        DriverCase{"dialogue triple too long", {}, "in\nout\n" + triple100 + "\n", 1, dialogue,
                   "Error: GMT triple longer than 99 characters: " + triple100 + "\n", "", ""}),
    testutil::byName);

TEST_F(DriverTest, FailedRunLeavesAnExistingOutputAlone)
{
    dir.write("out.csv", "old\n");
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(runQuiloway({"folder.gpx", "out.csv"}, in, out, err), 1);
    EXPECT_EQ(dir.read("out.csv"), "old\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"bad.gpx", "folder.gpx", "in.gpx", "out.csv"}));
}

// ---- the real programs

TEST(Program, CommandLine)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpx(whiteHouse));
    dir.write("out.csv", "old\n");
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out", "5,e,0"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.csv"), whiteHouseLine + "5,E,0\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.gpx", "out.csv"}));
}

TEST(Program, Dialogue)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpx(whiteHouse));
    const auto r = testutil::run(QUILOWAY_BIN, {}, dir.path(), {"in\nout\n5,w,4\n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dialogue);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.csv"), whiteHouseLine + "5,W,4\n");
}

TEST(Program, Usage)
{
    testutil::TempDir dir;
    const auto r = testutil::run(QUILOWAY_BIN, {"-h"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, usage);
}

TEST(Program, WriteErrorLeavesNoFile)
{
    testutil::TempDir dir;
    std::string waypoints;
    for (int i = 0; i < 5; ++i)
        waypoints += whiteHouse;
    dir.write("in.gpx", gpx(waypoints));  // 225 bytes of CSV; the messages fit in the limit
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path(), {"", 100});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: could not write out.csv: " + std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"in.gpx"});
}

// Converts the GPX file, then builds a database from the CSV; returns the CSV.
std::string convertAndBuild(const testutil::TempDir& dir, const std::string& file, std::size_t waypoints)
{
    const auto way = testutil::run(QUILOWAY_BIN, {file, "places", "5,W,4"}, dir.path());
    EXPECT_EQ(way.status, 0);
    EXPECT_EQ(way.err, "");
    const std::string csv = dir.read("places.csv");
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), waypoints);

    const auto pack = testutil::run(QUILOPACK_BIN, {"places.csv", "Places"}, dir.path());
    EXPECT_EQ(pack.status, 0);
    EXPECT_EQ(pack.out, "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n");
    EXPECT_EQ(pack.err, "");
    const std::size_t n = waypoints + 3;
    EXPECT_EQ(dir.read("Places.pdb").size(), 104 + 8 * n + 70 * waypoints);
    return csv;
}

TEST(Program, QuilopackAcceptsTheLines)
{
    testutil::TempDir dir;
    const std::string gpx =
        gpxHead + whiteHouse + waypoint("-33.891500000", "151.276700000", "<desc>Tide Pool</desc>\n<ele>2.000000</ele>\n") +
        waypoint("48.429000000", "-124.995996000", "<desc>ABCDEFGHIJKLMNOPQRSTUVWXY</desc>\n<ele>1234.56789012</ele>\n") +
        "<wpt lon=\"-0.007600000\" lat=\"51.481600000\">\n<desc>Fish &amp; Chips</desc>\n<ele></ele>\n</wpt>\n" +
        waypoint("-12.34567890123456", "-179.99999999999", "<name>NODESC</name>\n") + "<wpt lat=\"0\" lon=\"0\"/>\n" +
        "<wpt lat=\"90\" lon=\"-180\"><desc>x</desc></wpt>\r\n" +
        waypoint("-90.000000000", "180.000000000", "<desc>ABCDEFGHIJKLMNOPQ</desc>\r\n") +
        waypoint("+38.5", "+77.25", "<desc>Signed</desc>\n") + "</gpx>\n";
    dir.write("in.gpx", gpx);
    convertAndBuild(dir, "in.gpx", 9);
}

TEST(Program, BundledExampleConverts)
{
    testutil::TempDir dir;
    const std::string gpx = testutil::readFile(EXAMPLES_DIR "/places.gpx");
    dir.write("in.gpx", gpx);
    std::size_t waypoints = 0;
    for (std::size_t at = gpx.find("<wpt "); at != std::string::npos; at = gpx.find("<wpt ", at + 1))
        ++waypoints;
    ASSERT_GT(waypoints, 0u);
    const std::string csv = convertAndBuild(dir, "in.gpx", waypoints);
    EXPECT_EQ(csv.find(",,"), std::string::npos) << "every bundled place has a name and an elevation:\n" << csv;
}

TEST(Program, UnreadableEncodingWritesNoFile)
{
    testutil::TempDir dir;
    dir.write("in.gpx", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + gpx(whiteHouse));
    dir.write("out.csv", "old\n");
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot read a GPX file in the encoding UTF-16\n");
    EXPECT_EQ(dir.read("out.csv"), "old\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.gpx", "out.csv"}));
}

TEST(Program, CutFileWritesWhatWasRead)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpxHead + whiteHouse + "<wpt lat=\"1\" lon=\"2\"><name>Cut");
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: the GPX file ends inside a waypoint begun at line 8\n");
    EXPECT_EQ(dir.read("out.csv"), whiteHouseLine + "0,W,0\nCut,1,N,2,E,,0,W,0\n");
}

TEST(Program, BundledHandheldExampleConverts)
{
    testutil::TempDir dir;
    dir.write("in.gpx", testutil::readFile(EXAMPLES_DIR "/handheld.gpx"));
    EXPECT_EQ(convertAndBuild(dir, "in.gpx", 4), "Fish & Chips,44.669800,N,63.613900,W,19.42 m,5,W,4\n"
                                                 "Ferry Dartmouth,44.642400,N,63.567300,W,4.03 m,5,W,4\n"
                                                 "Caf\xc3\xa9 Garden,44.636900,N,63.590700,W,57.81 m,5,W,4\n"
                                                 "Lakeside Trailhea,44.723100,N,63.682200,W,88.10 m,5,W,4\n");
}

}  // namespace
