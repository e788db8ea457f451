/*
 * Runs the conversion of GPX waypoints into CSV lines for quilopack at three depths: the scanner
 * over strings in memory, the driver with its arguments and streams, and the built programs in a
 * temporary directory. Tables of named cases hold an input with the exact CSV and messages
 * expected, and a parameterised test walks each table. The scanner tables run once per block size,
 * since a result must not depend on where a read ends. Small helpers build the GPX text, and the
 * line numbers in expected messages follow from its two-line head.
 */
#include "csv_check.h"
#include "driver.h"
#include "gpx/coordinate.h"
#include "gpx/scanner.h"
#include "gpx_reference.h"
#include "pdb.h"
#include "testutil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Both values and the body go in unescaped, so a caller can pass white space, references or
// malformed text, and must itself escape what is to be read as plain text. The body starts on the
// line after the opening tag, which matters for messages that name a line. An empty body still
// gives a start tag and an end tag, not a self-closing waypoint.
std::string waypoint(const std::string& lat, const std::string& lon, const std::string& body)
{
    return "<wpt lat=\"" + lat + "\" lon=\"" + lon + "\">\n" + body + "</wpt>\n";
}

const std::string gpxHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\" creator=\"test\">\n";
// Kept apart from the head so that the cases of input that ends too soon can use gpxHead alone and
// leave the root element open.
const std::string gpxTail = "</gpx>\n";
// A whole GPX file around the waypoints.
std::string gpx(const std::string& waypoints) { return gpxHead + waypoints + gpxTail; }

// Holds a name and a desc that differ, so the expected line also shows which of the two is taken:
// White House appears in it and WH does not. The negative lon comes out as 77.0365 with W.
const std::string whiteHouse =
    waypoint("38.8977", "-77.0365", "  <ele>17.5</ele>\n  <name>WH</name>\n  <desc>White House</desc>\n");
// Ends in the comma before the GMT triple, so that each test adds its own triple and line feed.
// This part is 39 bytes, and with "0,W,0" and a line feed the line is 45, a length the write-error
// test depends on.
const std::string whiteHouseLine = "White House,38.8977,N,77.0365,W,17.5 m,";

// What one scan leaves behind: the CSV and the messages as plain text, copied out of streams that
// end with the call, beside the counts and the verdict that scanWaypoints returns.
struct Scan {
    std::string csv;
    std::string err;
    ScanResult result;
};

// Feeds the text to scanWaypoints through string streams, so no file is involved. The default
// triple is the one the driver falls back to when none is given. The default block of 1 << 18 =
// 262144 bytes takes a short input in one piece, so a test that cares about block ends has to pass
// a smaller size. Inside this function the parameter gpx hides the function of that name.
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
    // Names have to differ within a table, because GoogleTest refuses two parameterised tests with
    // the same name in one instantiation.
    const char* name;
    std::string gpx;
    // All lines expected, each with its line feed and with the triple "0,W,0" of the run unless
    // the waypoint brings its own. Empty means that no waypoint may be written.
    std::string csv;
};

// GoogleTest finds this overload through the type of its argument and uses it when it shows a
// parameter. Without it a failure would dump the bytes of the struct instead of the case's name.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

// Two tables are instantiated on this fixture, plain GPX and GPX with quilomap's extension, so a
// check added to its test applies to both.
class ScannerTest : public ::testing::TestWithParam<ScanCase> {};

// Each case has to give the same CSV for each block size, with no message, a good result and no
// complaint from quilopack's checks. The case then goes once through the reference reader, which
// needs no loop because it takes the whole text without a block size.
TEST_P(ScannerTest, Lines)
{
    for (const std::size_t blockSize : blockSizes) {
        // Adds the block size to failures inside this turn of the loop. The input and the
        // expectation are the same in each turn, so without it a failure would not tell which
        // block size broke the scan.
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        // Any message fails the case, so an input that warns or has a waypoint skipped belongs in
        // one of the tables further down, even if its CSV is right.
        EXPECT_EQ(s.err, "");
        EXPECT_TRUE(s.result.ok());
        // The expected text is itself held to what quilopack takes, since s.csv has just been
        // compared with it. A new case whose lines quilopack would refuse fails here although
        // scanner and table agree.
        EXPECT_EQ(quilopackErrors(s.csv), "");
    }
    // expat's reading agrees wherever it reads the file.
    if (const ReferenceResult reference = referenceWaypoints(GetParam().gpx, "0,W,0"); reference.comparable) {
        // The reference is compared with the table and not with the scanner's output. A wrong
        // expectation therefore shows up even where the scanner shares the mistake. Inputs for
        // which the reference does not set comparable are left out of this second check.
        EXPECT_EQ(reference.csv, GetParam().csv);
    }
}

// One hundred letters exceed the 64-byte block, so the text runs over at least one block end at
// that size, while 17 letters are expected in the field.
const std::string longDesc = "<desc>" + std::string(100, 'a') + "</desc>\n";
// The two attributes stand 71 spaces apart, 70 from the inserted run and one before lon. No block
// of 64 bytes or fewer can hold bytes of both values, so the lat has to survive the reading of
// further blocks before the lon is known.
const std::string farApart = "<wpt lat=\"38.5\"" + std::string(70, ' ') + " lon=\"-77.1\">\n<desc>Far</desc>\n</wpt>\n";

INSTANTIATE_TEST_SUITE_P(
    quiloway, ScannerTest,
    ::testing::Values(
        ScanCase{.name = "white house", .gpx = gpx(whiteHouse), .csv = whiteHouseLine + "0,W,0\n"},
        ScanCase{
            .name = "crlf line ends",
            .gpx = gpx(
                "<wpt lat=\"38.8977\" lon=\"-77.0365\">\r\n<ele>17.5</ele>\r\n<desc>White House</desc>\r\n</wpt>\r\n"),
            .csv = whiteHouseLine + "0,W,0\n"},
        ScanCase{.name = "desc cut to 17",
                 .gpx = gpx(waypoint("1", "2", "<desc>ABCDEFGHIJKLMNOPQRSTUVWXY</desc>\n")),
                 .csv = "ABCDEFGHIJKLMNOPQ,1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "desc of 17 kept whole",
                 .gpx = gpx(waypoint("1", "2", "<desc>ABCDEFGHIJKLMNOPQ</desc>\n")),
                 .csv = "ABCDEFGHIJKLMNOPQ,1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "elevation cut to 10",
                 .gpx = gpx(waypoint("1", "2", "<desc>A</desc>\n<ele>1234.56789012</ele>\n")),
                 .csv = "A,1,N,2,E,1234.56789 m,0,W,0\n"},
        ScanCase{.name = "no elevation",
                 .gpx = gpx(waypoint("38.1", "77.2", "<desc>Name</desc>\n")),
                 .csv = "Name,38.1,N,77.2,E,,0,W,0\n"},
        ScanCase{.name = "empty elevation",
                 .gpx = gpx(waypoint("1", "2", "<desc>A</desc>\n<ele></ele>\n")),
                 .csv = "A,1,N,2,E, m,0,W,0\n"},
        ScanCase{.name = "self-closing elevation",
                 .gpx = gpx(waypoint("1", "2", "<desc>A</desc>\n<ele/>\n")),
                 .csv = "A,1,N,2,E, m,0,W,0\n"},
        ScanCase{
            .name = "elevation cleared between waypoints",
            .gpx = gpx(waypoint("1", "2", "<desc>A</desc>\n<ele>5</ele>\n") + waypoint("3", "4", "<desc>B</desc>\n")),
            .csv = "A,1,N,2,E,5 m,0,W,0\nB,3,N,4,E,,0,W,0\n"},
        ScanCase{.name = "elements sharing a line",
                 .gpx = gpx(waypoint("1", "2", "<name>N</name><desc>Used</desc>\n<sym>Flag</sym><ele>9</ele>\n")),
                 .csv = "Used,1,N,2,E,9 m,0,W,0\n"},
        ScanCase{.name = "name when there is no desc",
                 .gpx = gpx(waypoint("1", "2", "<name>N</name>\n")),
                 .csv = "N,1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "name when the desc is empty",
                 .gpx = gpx(waypoint("1", "2", "<desc> </desc><name>N</name>\n")),
                 .csv = "N,1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "desc before name",
                 .gpx = gpx(waypoint("1", "2", "<desc>D</desc><name>N</name>\n")),
                 .csv = "D,1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "no desc and no name gives an empty name",
                 .gpx = gpx(waypoint("1", "2", "<desc>First</desc>\n") + waypoint("3", "4", "<ele>7</ele>\n")),
                 .csv = "First,1,N,2,E,,0,W,0\n,3,N,4,E,7 m,0,W,0\n"},
        ScanCase{.name = "closed on its opening line",
                 .gpx = gpx("<wpt lat=\"1\" lon=\"2\"><desc>Own</desc></wpt>\n" +
                            waypoint("3", "4", "<desc>Next</desc>\n<ele>8</ele>\n")),
                 .csv = "Own,1,N,2,E,,0,W,0\nNext,3,N,4,E,8 m,0,W,0\n"},
        ScanCase{.name = "self-closing waypoint",
                 .gpx = gpx("<wpt lat=\"1\" lon=\"2\"/>\n" + waypoint("3", "4", "<desc>Next</desc>\n")),
                 .csv = ",1,N,2,E,,0,W,0\nNext,3,N,4,E,,0,W,0\n"},
        ScanCase{.name = "elements on the </wpt> line",
                 .gpx = gpx("<wpt lat=\"1\" lon=\"2\">\n<desc>Kept</desc>\n<ele>5</ele></wpt>\n"
                            "<wpt lat=\"3\" lon=\"4\">\n<desc>Own</desc></wpt>\n"),
                 .csv = "Kept,1,N,2,E,5 m,0,W,0\nOwn,3,N,4,E,,0,W,0\n"},
        ScanCase{.name = "last desc and ele taken",
                 .gpx = gpx(waypoint("1", "2", "<desc>One</desc>\n<ele>1</ele>\n<desc>Two</desc>\n<ele>2</ele>\n")),
                 .csv = "Two,1,N,2,E,2 m,0,W,0\n"},
        ScanCase{.name = "hemispheres from the sign",
                 .gpx = gpx(waypoint("-33.8915", "151.2767", "<desc>Tide Pool</desc>\n")),
                 .csv = "Tide Pool,33.8915,S,151.2767,E,,0,W,0\n"},
        ScanCase{.name = "plus sign dropped",
                 .gpx = gpx(waypoint("+38.5", "+77.25", "")),
                 .csv = ",38.5,N,77.25,E,,0,W,0\n"},
        ScanCase{.name = "white space around the values",
                 .gpx = gpx(waypoint(" \t-38.5\n", " 77.25 ", "")),
                 .csv = ",38.5,S,77.25,E,,0,W,0\n"},
        ScanCase{.name = "lon before lat",
                 .gpx = gpx("<wpt lon=\"-77.0365\" lat=\"38.8977\">\n<desc>White House</desc>\n</wpt>\n"),
                 .csv = "White House,38.8977,N,77.0365,W,,0,W,0\n"},
        ScanCase{.name = "attributes far apart", .gpx = gpx(farApart), .csv = "Far,38.5,N,77.1,W,,0,W,0\n"},
        ScanCase{.name = "nine decimals west",
                 .gpx = gpx(waypoint("48.429000000", "-124.995996000", "")),
                 .csv = ",48.429000000,N,124.995996000,W,,0,W,0\n"},
        ScanCase{.name = "decimal forms without digits on one side",
                 .gpx = gpx(waypoint("12.", "-.5", "")),
                 .csv = ",12.,N,.5,W,,0,W,0\n"},
        ScanCase{.name = "the limits themselves",
                 .gpx = gpx(waypoint("90", "-180.000", "") + waypoint("-90.0", "180", "")),
                 .csv = ",90,N,180.000,W,,0,W,0\n,90.0,S,180,E,,0,W,0\n"},
        ScanCase{.name = "leading zeros within the limits",
                 .gpx = gpx(waypoint("0089.5", "-000179.9", "")),
                 .csv = ",0089.5,N,000179.9,W,,0,W,0\n"},
        ScanCase{.name = "a value of as many bytes as are kept",
                 .gpx = gpx(waypoint("-1." + std::string(61, '0'), "2", "")),
                 .csv = ",1.00000000000,S,2,E,,0,W,0\n"},
        ScanCase{.name = "unsigned value cut to 13",
                 .gpx = gpx(waypoint("-12.34567890123456", "123.45678901234", "")),
                 .csv = ",12.3456789012,S,123.456789012,E,,0,W,0\n"},
        // Both cut by bytes where either is not UTF-8: quilopack reads the line a byte a character.
        ScanCase{.name = "a name not UTF-8 beside an elevation that is",
                 .gpx = gpx(waypoint("1", "2",
                                     "<desc>Caf\xe9 de la Place du Port</desc>"
                                     "<ele>\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94</ele>")),
                 .csv = "Caf\xe9 de la Place,1,N,2,E,\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5 m,0,W,0\n"},
        ScanCase{.name = "long desc",
                 .gpx = gpx(waypoint("1", "2", longDesc)),
                 .csv = std::string(17, 'a') + ",1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "tags are case-sensitive",
                 .gpx = gpx(waypoint("1", "2", "<DESC>Upper</DESC>\n") + "<WPT lat=\"3\" lon=\"4\"/>\n"),
                 .csv = ",1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "waypoints only in a gpx root",
                 .gpx = "<other>\n" + waypoint("1", "2", "") + "</other>\n",
                 .csv = ""},
        ScanCase{.name = "waypoints only as children of the root",
                 .gpx = gpx("<extensions>\n" + waypoint("1", "2", "") + "</extensions>\n" + waypoint("3", "4", "")),
                 .csv = ",3,N,4,E,,0,W,0\n"},
        ScanCase{.name = "ctrl-z ends the input",
                 .gpx = gpx(waypoint("1", "2", "")) + "\x1a" + waypoint("3", "4", ""),
                 .csv = ",1,N,2,E,,0,W,0\n"},
        ScanCase{.name = "no waypoint", .gpx = gpx(""), .csv = ""},
        ScanCase{.name = "empty file", .gpx = "", .csv = ""},
        // An internal subset ends at its ']', and a comment inside it only at "-->":
        // the gpx element in that comment is not read.
        ScanCase{.name = "doctype with a comment in its internal subset",
                 .gpx = "<!DOCTYPE gpx [ <!ENTITY a \"x\"> <!-- -> ]> <gpx>" + waypoint("9", "9", "") +
                        "</gpx> --> ]>\n" + gpx(waypoint("1", "2", "")),
                 .csv = ",1,N,2,E,,0,W,0\n"}),
    testutil::byName);

// ---- quilomap's extension read back

const std::string quiloUri = "http://quilo.example.org/xmlns/gpx/1";
// A GPX file as quilomap writes it, the extension's prefix declared on the root.
std::string mapGpx(const std::string& waypoints)
{
    // The namespace address decides whether an element is quilomap's, and the prefix is just a
    // handle on it. Cases that expect the extension to be ignored therefore use gpx(), whose root
    // declares no prefix, or bind the prefix to another address nearer to the element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"quilomap 1.0\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:quilo=\"" +
           quiloUri + "\">\n" + waypoints + "</gpx>\n";
}
// quilomap's element with these attribute values.
std::string place(const std::string& gmt, const std::string& ew, const std::string& dls, const std::string& elev,
                  const std::string& tag = "quilo:place")
{
    // The values go in as they are, so a caller writes references such as &lt; itself. As tag is
    // placed right after the opening bracket, a case can smuggle in a further attribute with it,
    // as the one that rebinds the prefix does. The extension counts as a whole: with dls 7, or a
    // comma in the elevation, the expected line goes back to the run's triple and takes its
    // elevation from the ele.
    return "<" + tag + " gmtOffset=\"" + gmt + "\" gmtDirection=\"" + ew + "\" dls=\"" + dls + "\" elevation=\"" +
           elev + "\"/>";
}
// A waypoint as quilomap writes it, its ele and its extensions' content given.
std::string mapWaypoint(const std::string& ele, const std::string& extensions)
{
    // An empty ele argument leaves the element out altogether. Writing an empty element instead
    // would be a different case, as the scanner gives " m" for an ele without text. The name is
    // Home and there is no desc, which is why the expected lines start with Home.
    return waypoint("38.8977", "-77.0365",
                    (ele.empty() ? "" : "  <ele>" + ele + "</ele>\n") + "  <name>Home</name>\n  <extensions>\n    " +
                        extensions + "\n  </extensions>\n");
}
// Ends before the elevation, so each case spells out elevation and triple. The stored text wins
// while it agrees with the ele: 57 ft is 57 x 0.3048 = 17.3736 metres, which matches an ele of
// 17.374, so "57 ft" is written. An ele of 20 beside "17 m" gives "20 m", and a missing ele beside
// "17 m" gives an empty field, yet both keep the extension's triple. Free text such as "hilltop"
// stays as long as there is no ele.
const std::string home = "Home,38.8977,N,77.0365,W,";
std::string repeated(const std::string& text, std::size_t times)
{
    // Builds inputs too long to write out, such as 3000 nested elements that each rebind the
    // prefix, followed by their 3000 end tags. Zero times gives an empty text.
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

// The Lines test over waypoints as quilomap writes them. The run's triple is
// "0,W,0": a line that ends otherwise took the extension's.
INSTANTIATE_TEST_SUITE_P(
    quilomapExtension, ScannerTest,
    ::testing::Values(
        ScanCase{.name = "as quilomap writes it",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "W", "4", "17 m"))),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "feet as stored while ele gives the same metres",
                 .gpx = mapGpx(mapWaypoint("17.374", place("5.5", "E", "3", "57 ft"))),
                 .csv = home + "57 ft,5.5,E,3\n"},
        ScanCase{.name = "free text kept without an ele",
                 .gpx = mapGpx(mapWaypoint("", place("12:30", "W", "6", "hilltop"))),
                 .csv = home + "hilltop,12:30,W,6\n"},
        ScanCase{.name = "empty elevation kept without an ele",
                 .gpx = mapGpx(mapWaypoint("", place("0", "E", "0", ""))),
                 .csv = home + ",0,E,0\n"},
        ScanCase{.name = "an edited ele wins",
                 .gpx = mapGpx(mapWaypoint("20", place("5", "W", "4", "17 m"))),
                 .csv = home + "20 m,5,W,4\n"},
        ScanCase{.name = "an ele added to free text wins",
                 .gpx = mapGpx(mapWaypoint("3", place("5", "W", "4", "hilltop"))),
                 .csv = home + "3 m,5,W,4\n"},
        ScanCase{.name = "a removed ele empties the elevation",
                 .gpx = mapGpx(mapWaypoint("", place("5", "W", "4", "17 m"))),
                 .csv = home + ",5,W,4\n"},
        ScanCase{.name = "references decoded",
                 .gpx = mapGpx(mapWaypoint("", place("1", "E", "2", "&lt;5&gt; &amp; &quot;m&quot;"))),
                 .csv = home + "<5> & \"m\",1,E,2\n"},
        ScanCase{.name = "any prefix of the namespace",
                 .gpx = mapGpx(mapWaypoint("17", "<q:place xmlns:q=\"" + quiloUri + "\" gmtOffset=\"2\" " +
                                                     "gmtDirection=\"E\" dls=\"1\" elevation=\"17 m\"/>")),
                 .csv = home + "17 m,2,E,1\n"},
        ScanCase{.name = "as the default namespace of the element",
                 .gpx = mapGpx(mapWaypoint("17", "<place xmlns=\"" + quiloUri + "\" gmtOffset=\"2\" " +
                                                     "gmtDirection=\"E\" dls=\"1\" elevation=\"17 m\"/>")),
                 .csv = home + "17 m,2,E,1\n"},
        ScanCase{.name = "children before and after the extensions, a later name and ele replacing the earlier",
                 .gpx = mapGpx(waypoint("38.8977", "-77.0365",
                                        "<ele>3</ele><name>Away</name><desc></desc><extensions>" +
                                            place("5", "W", "4", "17 m") +
                                            "</extensions><name>Home</name><ele>17</ele><sym>x</sym>")),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "declared on the extensions element",
                 .gpx = gpx(waypoint("38.8977", "-77.0365",
                                     "<name>Home</name><extensions xmlns:z=\"" + quiloUri + "\">" +
                                         place("3", "W", "2", "", "z:place") + "</extensions>")),
                 .csv = home + ",3,W,2\n"},
        ScanCase{.name = "a start tag and an end tag",
                 .gpx = mapGpx(mapWaypoint("",
                                           "<quilo:place gmtOffset=\"4\" gmtDirection=\"w\" dls=\"5\" "
                                           "elevation=\"x\">\n</quilo:place>")),
                 .csv = home + "x,4,W,5\n"},
        ScanCase{.name = "beside other extensions",
                 .gpx = mapGpx(mapWaypoint("17", "<o:x xmlns:o=\"urn:other\"><o:y>t</o:y></o:x>" +
                                                     place("5", "W", "4", "17 m") + "<o:z xmlns:o=\"urn:other\"/>")),
                 .csv = home + "17 m,5,W,4\n"},
        // Layouts that the one-go read of the extensions' tags leaves to the general path, or takes as it does.
        ScanCase{.name = "attributes in another order, single quotes and others beside",
                 .gpx = mapGpx(mapWaypoint("17",
                                           "<quilo:place  dls='4' o:x=\"&amp;\" elevation = '17 m' "
                                           "gmtDirection=\"W\" y=\"a&lt;b\" gmtOffset=\"5\" />")),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "a tab inside a value",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "W", "4", "17\tm"))),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "a reference in a value",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "&#87;", "4", "17 m"))),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "after many other elements",
                 .gpx = mapGpx(mapWaypoint("17", repeated("<o:x xmlns:o=\"urn:other\"/>", 4) + repeated("<y/>", 9) +
                                                     place("5", "W", "4", "17 m"))),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "other extensions only",
                 .gpx = mapGpx(mapWaypoint("17", "<o:x xmlns:o=\"urn:other\"><o:y>t</o:y></o:x>")),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "a declaration on a waypoint that closed itself ends with it",
                 .gpx = mapGpx("<wpt lat=\"1\" lon=\"2\" xmlns:quilo=\"urn:x\"/>\n" +
                               mapWaypoint("17", place("5", "W", "4", "17 m"))),
                 .csv = ",1,N,2,E,,0,W,0\n" + home + "17 m,5,W,4\n"},
        ScanCase{.name = "past many nested declarations, the root's again",
                 .gpx = mapGpx(repeated("<a xmlns:quilo=\"urn:x\">", 3000) + repeated("</a>", 3000) +
                               mapWaypoint("17", place("5", "W", "4", "17 m"))),
                 .csv = home + "17 m,5,W,4\n"},
        ScanCase{.name = "a desc holding markup beside the extension",
                 .gpx = mapGpx(waypoint("38.8977", "-77.0365",
                                        "<desc>Ho<b>m</b>e</desc><extensions>" + place("5", "W", "4", "") +
                                            "</extensions>")),
                 .csv = home + ",5,W,4\n"},
        ScanCase{.name = "another namespace's place ignored",
                 .gpx = mapGpx(mapWaypoint("17",
                                           "<o:place xmlns:o=\"urn:other\" gmtOffset=\"5\" gmtDirection=\"W\" "
                                           "dls=\"4\" elevation=\"17 m\"/>")),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "the prefix quilo bound elsewhere ignored",
                 .gpx = gpx(mapWaypoint("17", place("5", "W", "4", "17 m", "quilo:place xmlns:quilo=\"urn:x\""))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "an undeclared prefix ignored",
                 .gpx = gpx(mapWaypoint("17", place("5", "W", "4", "17 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "a declaration out of scope ignored",
                 .gpx = gpx(waypoint("38.8977", "-77.0365",
                                     "<name>Home</name><extensions><a xmlns:quilo=\"" + quiloUri + "\"/>" +
                                         place("5", "W", "4", "") + "</extensions>")),
                 .csv = home + ",0,W,0\n"},
        ScanCase{.name = "not inside the waypoint's own extensions",
                 .gpx = mapGpx(mapWaypoint("17", "<x>" + place("5", "W", "4", "17 m") + "</x>") +
                               waypoint("38.8977", "-77.0365",
                                        "<name>Home</name><link><extensions>" + place("5", "W", "4", "") +
                                            "</extensions></link>") +
                               "<extensions>" + place("5", "W", "4", "") + "</extensions>" +
                               waypoint("38.8977", "-77.0365", "<name>Home</name>" + place("5", "W", "4", ""))),
                 .csv = home + "17 m,0,W,0\n" + home + ",0,W,0\n" + home + ",0,W,0\n"},
        ScanCase{.name = "not carried to the next waypoint",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "W", "4", "17 m")) +
                               waypoint("38.8977", "-77.0365", "<ele>17</ele><name>Home</name>")),
                 .csv = home + "17 m,5,W,4\n" + home + "17 m,0,W,0\n"},
        ScanCase{.name = "a DLS past 6 ignored",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "W", "7", "17 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "a DLS of two digits ignored",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "W", "04", "17 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "a direction other than E or W ignored",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "N", "4", "17 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "an offset that is not a number ignored",
                 .gpx = mapGpx(mapWaypoint("17", place("-5", "W", "4", "17 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "an offset longer than its field ignored",
                 .gpx = mapGpx(mapWaypoint("17", place("123456", "W", "4", "17 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "a comma in the elevation ignored",
                 .gpx = mapGpx(mapWaypoint("17", place("5", "W", "4", "17,0 m"))),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "a line feed in the elevation ignored",
                 .gpx = mapGpx(mapWaypoint("", place("5", "W", "4", "a&#10;b"))),
                 .csv = home + ",0,W,0\n"},
        ScanCase{.name = "an elevation longer than its field ignored",
                 .gpx = mapGpx(mapWaypoint("", place("5", "W", "4", "12345678901234"))),
                 .csv = home + ",0,W,0\n"},
        ScanCase{.name = "a missing attribute ignored",
                 .gpx = mapGpx(mapWaypoint("17", "<quilo:place gmtOffset=\"5\" gmtDirection=\"W\" dls=\"4\"/>")),
                 .csv = home + "17 m,0,W,0\n"},
        ScanCase{.name = "empty extensions",
                 .gpx = mapGpx(waypoint("38.8977", "-77.0365", "<ele>17</ele><name>Home</name><extensions/>") +
                               waypoint("38.8977", "-77.0365", "<name>Home</name><extensions> </extensions>")),
                 .csv = home + "17 m,0,W,0\n" + home + ",0,W,0\n"}),
    testutil::byName);

// The fast path judges and copies a value in one pass, the general path
// judges it a byte at a time: the two agree on every short text of the bytes
// that matter, numbers at and about the limits among them, and the copy is
// the text's first pdb::maxCoordinate bytes.
TEST(quilowayCoordinate, OnePassJudgementAgreesWithTheBytewiseOne)
{
    // Besides digits, point and signs, the alphabet holds bytes that must spoil a number: a space,
    // exponent letters, a comma, the x of a hexadecimal form and a byte above the ASCII range,
    // which would be negative where char is signed.
    constexpr std::string_view alphabet = "0123456789.-+ eE,x\x80";
    // Beginnings that bring the text close to the limits: 90 and 180 themselves, the same after a
    // zero, and 89 and 179 just below. Purely random digits would seldom land there. The empty
    // entry leaves the random text as it is, and "00" tries leading zeros.
    constexpr std::array<std::string_view, 8> starts{"", "90", "180", "090", "0180", "89", "179", "00"};
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing round comes
    // back on each run. Taking remainders instead of using a library distribution keeps the texts
    // alike across standard libraries, whose distributions may differ.
    std::mt19937 random(11);
    for (int round = 0; round < 200000; ++round) {
        // The text takes up to 18 bytes at the front, so paddedCopy + 1 must not fall below 18, or
        // the loops that fill the text would write outside the array.
        std::array<char, xml::paddedCopy + 1> padded{};
        // Gives 0 to 18, so that empty texts turn up as well as lengths around those that matter.
        const std::size_t size = random() % 19;
        // The whole array is filled, not just the text. Bytes behind the text are thus digits,
        // points and letters too, and a judgement that let them count would disagree with the
        // bytewise one.
        for (std::size_t i = 0; i < padded.size(); ++i)
            padded[i] = alphabet[random() % alphabet.size()];
        // Mostly numbers: a digit or a '.' in most places, zeros often.
        for (std::size_t i = 0; i < size; ++i)
            if (random() % 4 != 0)
                padded[i] = random() % 8 == 0 ? '.' : static_cast<char>('0' + (random() % 3 == 0 ? 0 : random() % 10));
        const std::string_view start = starts[random() % starts.size()];
        // Has to come after the random fill, which would otherwise overwrite it. The smaller of
        // the two lengths is copied, so a text shorter than the beginning gets just its first
        // bytes: with size 1, "180" leaves "1".
        std::copy_n(start.begin(), std::min(start.size(), size), padded.begin());
        const std::string_view text(padded.data(), size);
        xml::AttributeValue value;
        // Both judgements look at the same bytes: copyDecimal gets them as a view, and
        // decimalFault gets the view together with this attribute value set over the same range.
        value.setPlain(padded.data(), padded.data() + size);
        // The limits of lat and lon are tried on the same text, because a number such as 95 must
        // be refused for the one and taken for the other.
        for (const unsigned limit : {90u, 180u}) {
            std::array<char, bytescan::spanSize> copy{};
            const std::size_t copied = copyDecimal(text, limit, copy.data());
            const CoordinateFault fault = decimalFault(text, value, limit);
            // For an empty text and for one longer than a span, copyDecimal answers 0 whatever the
            // text says. There 0 is no verdict on the number, as a long but valid decimal has no
            // fault, so such texts are checked for the 0 and kept out of the comparison below.
            if (size == 0 || size > bytescan::spanSize) {
                ASSERT_EQ(copied, 0u) << "'" << text << "'";
                continue;
            }
            // Any number of bytes copied has to mean that no fault was found, and 0 that there is
            // one. The kind of fault is not compared, since copyDecimal does not report it. The
            // assertion ends the test at the first disagreement, where up to 400000 comparisons
            // could otherwise each print a failure.
            ASSERT_EQ(copied != 0, fault == CoordinateFault::none) << "'" << text << "' against " << limit;
            if (copied != 0) {
                // A text shorter than maxCoordinate is compared whole, since substr stops at the
                // end of the text. A longer one must have been cut at exactly that length.
                ASSERT_EQ(std::string_view(copy.data(), copied), text.substr(0, pdb::maxCoordinate));
            }
        }
    }
}

TEST(quilowayScanner, TripleEndsEveryLine)
{
    // Two waypoints with a triple other than the default show that it goes on each line and not
    // just on the first or last. The second has no ele, so its empty elevation field is followed
    // directly by the triple.
    const Scan s = scan(gpx(whiteHouse + waypoint("1", "2", "<desc>B</desc>\n")), "5,W,4");
    EXPECT_EQ(s.csv, whiteHouseLine + "5,W,4\nB,1,N,2,E,,5,W,4\n");
    EXPECT_EQ(s.result.written, 2u);
}

// ---- element text

struct TextCase {
    const char* name;
    // Placed between the waypoint's tags without escaping, so a case can hold references, CDATA
    // sections, comments and nested elements.
    std::string body;   // the waypoint's children
    std::string field;  // the name written
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextTest : public ::testing::TestWithParam<TextCase> {};

// Only the first field varies between the cases, as the coordinates are fixed at 1 and 2 and no
// case gives an elevation. An element wrongly taken for the waypoint's ele or for another waypoint
// would therefore change the rest of the line and fail too.
TEST_P(TextTest, NameField)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(gpx(waypoint("1", "2", GetParam().body)), "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().field + ",1,N,2,E,,0,W,0\n");
        EXPECT_EQ(s.err, "");
        EXPECT_EQ(quilopackErrors(s.csv), "");
    }
}

// The limit is 17 characters in valid UTF-8 and 17 bytes otherwise. Eighteen three-byte characters
// keep 17 of them, which is 51 bytes, while an A with 200 stray bytes keeps the A and 16 bytes. In
// the mixed case two three-byte characters use up 6 bytes and leave 11 for the rest. Where the
// seventeenth character is a space, as after the letters A to P, it is dropped and 16 remain. A
// reference that cannot be decoded stays as written, as &#X41; does for its capital X.
INSTANTIATE_TEST_SUITE_P(
    quiloway, TextTest,
    ::testing::Values(
        TextCase{
            .name = "predefined entities", .body = "<desc>&lt;a&gt; &amp; &quot;b&apos;</desc>", .field = "<a> & \"b'"},
        TextCase{.name = "character references",
                 .body = "<desc>Caf&#233; &#x2192; &#X41;</desc>",
                 .field = "Caf\xc3\xa9 \xe2\x86\x92 &#X41;"},
        TextCase{
            .name = "undefined entity kept", .body = "<desc>Fish &chips; here</desc>", .field = "Fish &chips; here"},
        TextCase{.name = "bare ampersand kept", .body = "<desc>Fish & Chips</desc>", .field = "Fish & Chips"},
        TextCase{.name = "markup inside left out", .body = "<desc>A <b>Bold</b> word</desc>", .field = "A Bold word"},
        TextCase{.name = "cdata is text", .body = "<desc><![CDATA[<wpt> & </wpt>]]></desc>", .field = "<wpt> & </wpt>"},
        TextCase{.name = "comment inside left out", .body = "<desc>Ab<!-- </desc> -->cd</desc>", .field = "Abcd"},
        // A CDATA section ends at the last two of a run of brackets before '>'.
        TextCase{.name = "cdata ending in three brackets", .body = "<desc><![CDATA[a]]]>b</desc>", .field = "a]b"},
        TextCase{.name = "cdata ending in four brackets", .body = "<desc><![CDATA[a]]]]>b</desc>", .field = "a]]b"},
        TextCase{.name = "brackets inside cdata", .body = "<desc><![CDATA[x]y]]z]>]]></desc>", .field = "x]y]]z]>"},
        TextCase{.name = "comment ends only at two dashes", .body = "<desc>A<!-- a -> b - -->B</desc>", .field = "AB"},
        TextCase{.name = "instruction ends only at ?>", .body = "<desc>A<?p x?y> z?>B</desc>", .field = "AB"},
        // Characters XML does not allow are no references: they stay as written.
        TextCase{.name = "references to characters XML leaves out",
                 .body = "<desc>&#1;&#x110000;</desc>",
                 .field = "&#1;&#x110000;"},
        TextCase{.name = "reference to a noncharacter", .body = "<desc>a&#xFFFE;b</desc>", .field = "a&#xFFFE;b"},
        TextCase{.name = "long character reference", .body = "<desc>&#x00000000000041;</desc>", .field = "A"},
        TextCase{.name = "short cdata, comment and instruction",
                 .body = "<desc><![CDATA[a]]>b<!---->c<?p?>d<!--x-->e</desc>",
                 .field = "abcde"},
        TextCase{.name = "white space collapsed and trimmed",
                 .body = "<desc>\n   Old \t\r\n Mill  </desc>",
                 .field = "Old Mill"},
        TextCase{.name = "commas left out", .body = "<desc>Paris, France</desc>", .field = "Paris France"},
        TextCase{.name = "a lone comma leaves no double space", .body = "<desc>a , b</desc>", .field = "a b"},
        TextCase{.name = "control bytes left out",
                 .body = "<desc>A\x01"
                         "B\x7f"
                         "C</desc>",
                 .field = "ABC"},
        TextCase{
            .name = "cut never splits a character",
            .body = "<desc>\xe3\x82\xa8\xe3\x83\x83\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xab"
                    "\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                    "\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                    "\xe5\xa1\x94</desc>",
            .field = "\xe3\x82\xa8\xe3\x83\x83\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xab\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                     "\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94\xe5\xa1\x94"
                     "\xe5\xa1\x94"},
        TextCase{.name = "cut leaves no space at the end",
                 .body = "<desc>ABCDEFGHIJKLMNOP QRS</desc>",
                 .field = "ABCDEFGHIJKLMNOP"},
        TextCase{.name = "nested desc is not the waypoint's",
                 .body = "<link href=\"x\"><desc>Link</desc><text>T</text></link><name>Own</name>",
                 .field = "Own"},
        TextCase{.name = "prefixed children", .body = "<gpx:name>Pre</gpx:name>", .field = "Pre"},
        TextCase{.name = "comment between children", .body = "<!----><name>N</name>", .field = "N"},
        TextCase{.name = "instruction between children", .body = "<?p?><name>N</name>", .field = "N"},
        TextCase{.name = "desc with an attribute",
                 .body = "<desc xml:lang=\"en\">With attribute</desc>",
                 .field = "With attribute"},
        TextCase{.name = "text in the waypoint itself ignored", .body = "Loose <name>N</name> text", .field = "N"},
        // quilopack reads a line that is not UTF-8 a byte a character.
        TextCase{.name = "bytes that are not UTF-8 kept as many as a name holds",
                 .body = "<desc>A" + std::string(200, '\x80') + " B</desc>",
                 .field = "A" + std::string(16, '\x80')},
        TextCase{.name = "UTF-8 beside bytes that are not cut by bytes",
                 .body = "<desc>\xe5\xa1\x94\xe5\xa1\x94 Caf\xe9 and more</desc>",
                 .field = "\xe5\xa1\x94\xe5\xa1\x94 Caf\xe9 and m"}),
    testutil::byName);

// ---- waypoints without usable coordinates

struct SkipCase {
    // Serves two fixtures, the skipped waypoints and the warnings. They share these fields but not
    // the verdict they ask of the scan.
    const char* name;
    std::string gpx;
    std::string csv;
    // The complete message text, with its line number, the tag as the scanner shows it and the
    // final line feed.
    std::string err;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkippedWaypointTest : public ::testing::TestWithParam<SkipCase> {};

// A waypoint that cannot be used must cost just its own line: the CSV has to hold the usable ones,
// and the message has to come out the same wherever a block ends, including the quoted tag.
TEST_P(SkippedWaypointTest, ReportedAndOthersWritten)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, GetParam().err);
        // Exactly one, so an entry of this table may hold no second bad waypoint. The count also
        // catches a waypoint dropped without being counted, which the CSV alone would not show.
        EXPECT_EQ(s.result.skipped, 1u);
    }
}

// Follows the bad waypoint in the cases so that its line proves that the scan went on. It differs
// from the bad one in name and values, so text left over from the skipped waypoint would show.
const std::string next = waypoint("3", "4", "<desc>Next</desc>\n");
const std::string nextLine = "Next,3,N,4,E,,0,W,0\n";
// These beginnings stop before the line number. A case adds the number, a colon and the tag, in
// the form "3: " and then the tag.
const std::string skipped = "Error: waypoint skipped, no usable lat or lon at line ";
const std::string latNotDecimal = "Error: waypoint skipped, lat not a decimal number at line ";
const std::string lonNotDecimal = "Error: waypoint skipped, lon not a decimal number at line ";
const std::string latOutside = "Error: waypoint skipped, lat outside -90 to 90 at line ";
const std::string lonOutside = "Error: waypoint skipped, lon outside -180 to 180 at line ";

// A waypoint whose one value is not taken, then the next, which is.
SkipCase badValue(const char* name, const std::string& lat, const std::string& lon, const std::string& message)
{
    // The tag closes itself, so the waypoint has no children. The function is for one bad value at
    // a time, or two of which the message names the first, as with lat 91 and lon abc.
    const std::string tag = "<wpt lat=\"" + lat + "\" lon=\"" + lon + "\"/>";
    return {.name = name,
            .gpx = gpx(tag + "\n" + next),
            .csv = nextLine,
            .err = message + "3: " + tag.substr(0, 84) + "\n"};
}

// The same for a waypoint with children, in the layout read whole in a block.
SkipCase badValueWithChildren(const char* name, const std::string& lat, const std::string& lon,
                              const std::string& message)
{
    // The waypoint and its children stand on one line. Unlike badValue this function does not cut
    // the tag for the message, so it suits tags of up to 84 bytes. The case with a 65-byte value,
    // whose tag has 85, is therefore written out in the table with its last bracket left off.
    const std::string tag = "<wpt lat=\"" + lat + "\" lon=\"" + lon + "\">";
    return {.name = name,
            .gpx = gpx(tag + "<ele>1</ele><desc>Lost</desc></wpt>\n" + next),
            .csv = nextLine,
            .err = message + "3: " + tag + "\n"};
}

INSTANTIATE_TEST_SUITE_P(
    quiloway, SkippedWaypointTest,
    ::testing::Values(
        SkipCase{.name = "lat missing",
                 .gpx = gpx("<wpt lon=\"2\">\n<desc>Lost</desc>\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lon=\"2\">\n"},
        SkipCase{.name = "lon missing",
                 .gpx = gpx("<wpt lat=\"1\">\n<desc>Lost</desc>\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"1\">\n"},
        SkipCase{.name = "no closing quote",
                 .gpx = gpx("<wpt lat=\"1\" lon=\"2>\n<desc>Lost</desc>\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"1\" lon=\"2>\n"},
        SkipCase{.name = "empty value",
                 .gpx = gpx("<wpt lat=\"\" lon=\"2\">\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"\" lon=\"2\">\n"},
        SkipCase{.name = "only white space",
                 .gpx = gpx("<wpt lat=\" \" lon=\"2\">\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\" \" lon=\"2\">\n"},
        SkipCase{.name = "only a sign",
                 .gpx = gpx("<wpt lat=\"-\" lon=\"2\">\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"-\" lon=\"2\">\n"},
        SkipCase{.name = "a comma in the value",
                 .gpx = gpx("<wpt lat=\"1,5\" lon=\"2\"/>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"1,5\" lon=\"2\"/>\n"},
        SkipCase{.name = "a line feed in the value",
                 .gpx = gpx("<wpt lat=\"1&#10;5\" lon=\"2\"/>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"1&#10;5\" lon=\"2\"/>\n"},
        SkipCase{.name = "prefixed attribute",
                 .gpx = gpx("<wpt x:lat=\"1\" lon=\"2\"/>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt x:lat=\"1\" lon=\"2\"/>\n"},
        SkipCase{.name = "tag over several lines",
                 .gpx = gpx("<wpt\n  lon=\"2\"\n  >\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lon=\"2\" >\n"},
        SkipCase{.name = "after a good waypoint",
                 .gpx = gpx(whiteHouse + "<wpt lon=\"2\">\n</wpt>\n"),
                 .csv = whiteHouseLine + "0,W,0\n",
                 .err = skipped + "8: <wpt lon=\"2\">\n"},
        SkipCase{.name = "line counted past NUL bytes",
                 .gpx = gpx(std::string("<!-- \0 -->\n\0\n", 13) + "<wpt lon=\"2\"/>\n"),
                 .csv = "",
                 .err = skipped + "5: <wpt lon=\"2\"/>\n"},
        SkipCase{.name = "CR line ends counted",
                 .gpx = gpx("\r\r\n\r<wpt lon=\"2\"/>\n"),
                 .csv = "",
                 .err = skipped + "6: <wpt lon=\"2\"/>\n"},
        badValue("letters", "abc", "2", latNotDecimal), badValue("an exponent", "1e5", "2", latNotDecimal),
        badValue("an exponent in the lon", "1", "2E1", lonNotDecimal),
        badValue("not a number", "NaN", "2", latNotDecimal), badValue("infinity", "1", "-Infinity", lonNotDecimal),
        badValue("hexadecimal", "0x1A", "2", latNotDecimal), badValue("two points", "12.5.5", "2", latNotDecimal),
        badValue("a point alone", ".", "2", latNotDecimal), badValue("two signs", "+-5", "2", latNotDecimal),
        badValue("a sign after the digits", "5-", "2", latNotDecimal), badValue("lat past 90", "95", "2", latOutside),
        badValue("lat just past -90", "-90.0000001", "2", latOutside),
        badValue("lat of a thousand", "1000", "2", latOutside), badValue("lon past 180", "1", "200", lonOutside),
        badValue("lon just past -180", "1", "-180.5", lonOutside),
        badValue("lat reported before lon", "91", "abc", latOutside),
        badValue("a value of more than the bytes kept", "1." + std::string(63, '0'), "2", latNotDecimal),
        badValueWithChildren("with children, letters", "1", "2a", lonNotDecimal),
        badValueWithChildren("with children, a point alone", "-.", "2", latNotDecimal),
        badValueWithChildren("with children, two points", "1", "1.2.3", lonNotDecimal),
        badValueWithChildren("with children, lat past 90", "90.000001", "2", latOutside),
        badValueWithChildren("with children, lat past 90 after zeros", "0091", "2", latOutside),
        badValueWithChildren("with children, lon of four digits after a zero", "1", "-01800.5", lonOutside),
        badValueWithChildren("with children, lon of a thousand", "1", "1000", lonOutside),
        badValueWithChildren("with children, lon past 180", "1", "180.5", lonOutside),
        badValueWithChildren("with children, a value past a span", "90.00000000000000001", "2", latOutside),
        // A tag read whole in the block keeps the whole value: its length counts the same.
        SkipCase{.name = "a long value in a waypoint with children",
                 .gpx = gpx("<wpt lat=\"1." + std::string(63, '0') + "\" lon=\"2\"><ele>1</ele></wpt>\n" + next),
                 .csv = nextLine,
                 .err = latNotDecimal + "3: <wpt lat=\"1." + std::string(63, '0') + "\" lon=\"2\"\n"},
        // A value's CR LF is one line end, and so one space, inside the number.
        SkipCase{.name = "crlf in a value",
                 .gpx = gpx("<wpt lat=\"1\r\n2\" lon=\"3\"/>\n" + next),
                 .csv = nextLine,
                 .err = latNotDecimal + "3: <wpt lat=\"1 2\" lon=\"3\"/>\n"},
        SkipCase{.name = "spaces inside a long value",
                 .gpx = gpx("<wpt lat=\"1" + std::string(70, ' ') + "2\" lon=\"3\"/>\n" + next),
                 .csv = nextLine,
                 .err = latNotDecimal + "3: <wpt lat=\"1 2\" lon=\"3\"/>\n"},
        // A value that is also unusable as it was before keeps the message it had.
        SkipCase{.name = "lat not a number and lon missing",
                 .gpx = gpx("<wpt lat=\"abc\">\n</wpt>\n" + next),
                 .csv = nextLine,
                 .err = skipped + "3: <wpt lat=\"abc\">\n"},
        SkipCase{.name = "long tag shown cut",
                 .gpx = gpx("<wpt lon=\"2\" " + std::string(100, 'x') + "=\"\"/>"),
                 .csv = "",
                 .err = skipped + "3: <wpt lon=\"2\" " + std::string(71, 'x') + "\n"}),
    testutil::byName);

// ---- warnings on a run that still ends well

// The cases hold what SkipCase holds.
class WarningTest : public ::testing::TestWithParam<SkipCase> {};

// Differs from the skip test in asking for a good result beside the message: a warning must not
// turn into a failure. One case holds a waypoint beside a route and expects no message at all.
TEST_P(WarningTest, ToldAndWritten)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, GetParam().err);
        EXPECT_TRUE(s.result.ok());
    }
}

// Holds a desc of its own, which must never reach the CSV, where just waypoints give lines.
const std::string routePoint = "<rtept lat=\"5\" lon=\"6\">\n<desc>Route</desc>\n</rtept>\n";
const std::string trackPoint = "<trkpt lat=\"7\" lon=\"8\">\n<ele>9</ele>\n</trkpt>\n";
// Stops before the counts, so a case spells out the numbers and the singular or plural that goes
// with them.
const std::string onlyPoints = "Warning: no waypoint in the GPX file, only ";

// Points are added up over all routes and segments: two and one make 3 route points, one and two
// make 3 track points. A kind with no points is left out of the message, as with a track alone.
// Points count just where they belong, in a route or a track segment under a gpx root, so a rtept
// directly in the root or under another root stays unmentioned.
INSTANTIATE_TEST_SUITE_P(
    quiloway, WarningTest,
    ::testing::Values(
        SkipCase{.name = "route track and metadata ignored",
                 .gpx = gpx("<metadata>\n<desc>File</desc>\n</metadata>\n<rte>\n" + routePoint +
                            "</rte>\n<trk><trkseg>\n" + trackPoint + "</trkseg></trk>\n"),
                 .csv = "",
                 .err = onlyPoints + "1 route point and 1 track point: quiloway converts waypoints only\n"},
        SkipCase{.name = "points counted in every route and segment",
                 .gpx = gpx("<rte>" + routePoint + routePoint + "</rte><rte>" + routePoint + "</rte><trk><trkseg>" +
                            trackPoint + "</trkseg><trkseg>" + trackPoint + trackPoint + "</trkseg></trk>"),
                 .csv = "",
                 .err = onlyPoints + "3 route points and 3 track points: quiloway converts waypoints only\n"},
        SkipCase{.name = "a track alone",
                 .gpx = gpx("<trk><trkseg>" + trackPoint + trackPoint + "</trkseg></trk>"),
                 .csv = "",
                 .err = onlyPoints + "2 track points: quiloway converts waypoints only\n"},
        SkipCase{.name = "waypoints beside the routes",
                 .gpx = gpx("<rte>" + routePoint + "</rte>" + waypoint("1", "2", "")),
                 .csv = ",1,N,2,E,,0,W,0\n",
                 .err = ""},
        SkipCase{.name = "points outside a gpx root",
                 .gpx = "<other><rte>" + routePoint + "</rte></other>",
                 .csv = "",
                 .err = ""},
        SkipCase{.name = "points that are not children of a route or segment",
                 .gpx = gpx("<extensions><x><rtept lat=\"1\" lon=\"2\"/></x></extensions>" + routePoint),
                 .csv = "",
                 .err = ""}),
    testutil::byName);

// quilopack refuses a file of more lines than a database holds: the lines
// are all written, and the run says so.
TEST(quilowayScanner, MoreWaypointsThanADatabaseHolds)
{
    // Each waypoint is 22 bytes, so 65532 of them make about 1.4 MB, several times the default
    // block of 262144 bytes. The test thus crosses real block ends as well.
    std::string waypoints;
    for (std::size_t i = 0; i < pdb::maxLocations; ++i)
        waypoints += "<wpt lat=\"1\" lon=\"2\"/>";
    // Exactly the largest number allowed must pass without a message, which puts the edge of the
    // warning between this scan and the next.
    const Scan full = scan(gpx(waypoints));
    EXPECT_EQ(full.result.written, pdb::maxLocations);
    EXPECT_EQ(full.err, "");
    const Scan over = scan(gpx(waypoints + "<wpt lat=\"3\" lon=\"4\"/>"));
    EXPECT_TRUE(over.result.ok());
    EXPECT_EQ(over.result.written, pdb::maxLocations + 1);
    // The one waypoint too many has other coordinates than the rest, so the end of the CSV shows
    // that it was written too and that it came last.
    EXPECT_TRUE(over.csv.ends_with(",1,N,2,E,,0,W,0\n,3,N,4,E,,0,W,0\n"));
    // The numbers are spelt out here while the loop uses pdb::maxLocations, so a change of that
    // constant also needs a change of this text: 65533 is the limit of 65532 plus one.
    EXPECT_EQ(over.err,
              "Warning: 65533 waypoints written, more than one database holds (at most 65532): "
              "quilopack refuses the file as it stands\n");
}

// ---- input that ends too soon, and encodings

struct EndCase {
    const char* name;
    std::string gpx;
    std::string csv;
    std::string err;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndTest : public ::testing::TestWithParam<EndCase> {};

// Input that stops too soon must not lose what came before it. The CSV is checked together with
// the bad result, so a waypoint left open still gives its line from the fields read so far.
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

// An unfinished tag, comment or CDATA section is reported before the element left open around it,
// so a cut inside a child gives two messages. A comment cut after the root has closed gives one. A
// waypoint whose own opening tag is cut never began, so the gpx element is named instead and no
// line is written. The UTF-16 texts are built with explicit lengths, 12 and 10 bytes, because a
// plain literal would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    quiloway, EndTest,
    ::testing::Values(
        EndCase{.name = "inside a waypoint",
                .gpx = gpxHead + whiteHouse + "<wpt lat=\"1\" lon=\"2\">\n<desc>Cut</desc>\n",
                .csv = whiteHouseLine + "0,W,0\nCut,1,N,2,E,,0,W,0\n",
                .err = endsInside + "a waypoint begun at line 8\n"},
        EndCase{.name = "inside a desc",
                .gpx = gpxHead + "<wpt lat=\"1\" lon=\"2\">\n<desc>Cu",
                .csv = "Cu,1,N,2,E,,0,W,0\n",
                .err = endsInside + "a waypoint begun at line 3\n"},
        EndCase{.name = "after an ampersand",
                .gpx = gpxHead + "<wpt lat=\"1\" lon=\"2\">\n<desc>A&amp",
                .csv = "A&amp,1,N,2,E,,0,W,0\n",
                .err = endsInside + "a waypoint begun at line 3\n"},
        EndCase{.name = "inside a tag",
                .gpx = gpxHead + "<wpt lat=\"1\" lon=\"2\">\n<desc\n",
                .csv = ",1,N,2,E,,0,W,0\n",
                .err = endsInside + "a tag begun at line 4\n" + endsInside + "a waypoint begun at line 3\n"},
        // The quick path reads a child's name before it finds the tag cut:
        // the element never began, so it neither empties nor adds a field.
        EndCase{.name = "inside an ele tag with attributes",
                .gpx = gpxHead + "<wpt lat=\"1\" lon=\"2\"><ele a=\"b",
                .csv = ",1,N,2,E,,0,W,0\n",
                .err = endsInside + "a tag begun at line 3\n" + endsInside + "a waypoint begun at line 3\n"},
        EndCase{.name = "inside a second desc tag",
                .gpx = gpxHead + "<wpt lat=\"1\" lon=\"2\"><desc>Kept</desc><desc a=\"b\"",
                .csv = "Kept,1,N,2,E,,0,W,0\n",
                .err = endsInside + "a tag begun at line 3\n" + endsInside + "a waypoint begun at line 3\n"},
        EndCase{.name = "inside an opening waypoint tag",
                .gpx = gpxHead + "<wpt lat=\"1\"\nlon=",
                .csv = "",
                .err = endsInside + "a tag begun at line 3\n" + endsInside + "the gpx element begun at line 2\n"},
        EndCase{.name = "inside a comment",
                .gpx = gpx(whiteHouse) + "<!-- <wpt lat=\"1\" lon=\"2\">\n",
                .csv = whiteHouseLine + "0,W,0\n",
                .err = endsInside + "a comment begun at line 9\n"},
        EndCase{.name = "inside a cdata section",
                .gpx = gpxHead + "<wpt lat=\"1\" lon=\"2\"><desc><![CDATA[Cut\n\n",
                .csv = "Cut,1,N,2,E,,0,W,0\n",
                .err = endsInside + "a CDATA section begun at line 3\n" + endsInside + "a waypoint begun at line 3\n"},
        // Not well-formed: a '<' ends a value unclosed, in a child read whole or token by token.
        EndCase{.name = "a value cut by a tag",
                .gpx = "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<link href=\"a<desc>Hi</desc>\"/><desc>Z</desc></wpt>\n"
                       "<wpt lat=\"3\" lon=\"4\"><desc>N</desc></wpt>\n</gpx>\n",
                .csv = ",1,N,2,E,,0,W,0\n",
                .err = endsInside + "the gpx element begun at line 1\n"},
        EndCase{.name = "a value cut by a tag of attributes",
                .gpx = "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<link href=\"a< b=\"c\"/><desc>Z</desc></wpt>\n"
                       "<wpt lat=\"3\" lon=\"4\"><desc>N</desc></wpt>\n</gpx>\n",
                .csv = ",1,N,2,E,,0,W,0\n",
                .err = endsInside + "the gpx element begun at line 1\n"},
        EndCase{.name = "inside the gpx element",
                .gpx = gpxHead + whiteHouse,
                .csv = whiteHouseLine + "0,W,0\n",
                .err = endsInside + "the gpx element begun at line 2\n"},
        EndCase{.name = "utf-16",
                .gpx = std::string("\xff\xfe<\0?\0x\0m\0l\0", 12),
                .csv = "",
                .err = "Error: cannot read a GPX file in the encoding UTF-16\n"},
        EndCase{.name = "utf-16 without a byte-order mark",
                .gpx = std::string("<\0?\0x\0m\0l\0", 10),
                .csv = "",
                .err = "Error: cannot read a GPX file in the encoding UTF-16\n"},
        EndCase{.name = "other declared encoding",
                .gpx = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n" + gpx(whiteHouse),
                .csv = "",
                .err = "Error: cannot read a GPX file in the encoding Shift_JIS\n"}),
    testutil::byName);

// Has no field for messages, since each of these inputs must be read without one.
struct EncodingCase {
    const char* name;
    std::string gpx;
    std::string csv;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Whatever encoding the file declares, the CSV has to come out as UTF-8. A character of two or
// three bytes is produced from one input byte here, so the small block sizes also try this
// conversion at each position.
TEST_P(EncodingTest, ReadAsUtf8)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, "0,W,0", blockSize);
        EXPECT_EQ(s.csv, GetParam().csv);
        EXPECT_EQ(s.err, "");
        EXPECT_EQ(quilopackErrors(s.csv), "");
    }
}

// The two bytes tell the encodings apart. The first is the same letter in ISO-8859-1 and
// windows-1252, while byte 0x80 is a control character in the former, written as two bytes, and
// the euro sign in the latter, written as three. The space after the second escape keeps the digit
// 5 from being read as part of it.
const std::string cafe = waypoint("1", "2", "<desc>Caf\xe9 \x80 5</desc>");

// The long declaration is 19 bytes up to the version, 982 spaces and 23 bytes for the encoding,
// 1024 in all. With the three bytes of the mark it would be 1027, so a reader that counted the
// mark would miss the end. The literal with byte 0x81 is split before the b, which would otherwise
// count as another hexadecimal digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    quiloway, EncodingTest,
    ::testing::Values(EncodingCase{.name = "byte-order mark",
                                   .gpx = "\xef\xbb\xbf" + gpx(whiteHouse),
                                   .csv = whiteHouseLine + "0,W,0\n"},
                      EncodingCase{.name = "us-ascii",
                                   .gpx = "<?xml version='1.0' encoding='US-ASCII'?><gpx>" + whiteHouse + "</gpx>",
                                   .csv = whiteHouseLine + "0,W,0\n"},
                      EncodingCase{.name = "iso-8859-1",
                                   .gpx = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<gpx>" + cafe + "</gpx>",
                                   .csv = "Caf\xc3\xa9 \xc2\x80 5,1,N,2,E,,0,W,0\n"},
                      // A declaration as long as the reader looks: the mark is not counted in it.
                      EncodingCase{.name = "long declaration after a byte-order mark",
                                   .gpx = "\xef\xbb\xbf<?xml version=\"1.0\"" + std::string(982, ' ') +
                                          "encoding=\"ISO-8859-1\"?>\n<gpx>" + cafe + "</gpx>",
                                   .csv = "Caf\xc3\xa9 \xc2\x80 5,1,N,2,E,,0,W,0\n"},
                      // The word in another pseudo-attribute's value is not the encoding's name.
                      EncodingCase{.name = "the word encoding in the version",
                                   .gpx = "<?xml version=\"1.encoding0\" encoding=\"ISO-8859-1\"?>\n<gpx>" + cafe +
                                          "</gpx>",
                                   .csv = "Caf\xc3\xa9 \xc2\x80 5,1,N,2,E,,0,W,0\n"},
                      EncodingCase{.name = "windows-1252",
                                   .gpx = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<gpx>" + cafe + "</gpx>",
                                   .csv = "Caf\xc3\xa9 \xe2\x82\xac 5,1,N,2,E,,0,W,0\n"},
                      // Its undefined bytes keep their ISO-8859-1 meaning.
                      EncodingCase{.name = "windows-1252 undefined byte",
                                   .gpx = "<?xml version=\"1.0\" encoding=\"cp1252\"?>\n<gpx>" +
                                          waypoint("1", "2",
                                                   "<desc>a\x81"
                                                   "b</desc>") +
                                          "</gpx>",
                                   .csv = "a\xc2\x81"
                                          "b,1,N,2,E,,0,W,0\n"},
                      EncodingCase{.name = "iso_8859-1 spelt with an underscore",
                                   .gpx = "<?xml version=\"1.0\" encoding=\"iso_8859-1\"?>\n<gpx>" + cafe + "</gpx>",
                                   .csv = "Caf\xc3\xa9 \xc2\x80 5,1,N,2,E,,0,W,0\n"},
                      EncodingCase{.name = "the word encoding in a single-quoted version",
                                   .gpx = "<?xml version='1.encoding' encoding='ISO-8859-1'?>\n<gpx>" + cafe + "</gpx>",
                                   .csv = "Caf\xc3\xa9 \xc2\x80 5,1,N,2,E,,0,W,0\n"}),
    testutil::byName);

// ---- the driver, run in a scratch directory

const std::string banner = "Convert a EasyGPS GPX format file to Palm OS Quilo CSV format file.\n";
// Expected on the error stream while the banner goes to standard output, and with status 0, as the
// usage cases below set out.
const std::string usage =
    "\nUsage: quiloway \t\t\t\t -- Prompted input.\n"
    "Usage: quiloway -h \t\t\t -- This help.\n"
    "Usage: quiloway <GPX input file name> <CSV output file name> [<GMT,E/W,DLS>]\n"
    "\nVersion Bld:330\n";
// Each prompt begins with a line feed, so prompts follow one another in the captured output. The
// answers do not appear there, because they come from the input stream.
const std::string askGpx = "\nEnter the name of the GPX location file [.gpx]: ";
const std::string askCsv = "\nEnter the name of the Quilo CSV file (case preserved) [.csv]: ";
const std::string askGmt = "\nEnter optional GMT triple (GMT offset,E/W,DLS number e.g 5,W,4): ";
// The output of a dialogue that gets as far as the third question. A run that stops earlier
// expects just the banner and the prompts shown up to that point. The strings joined here must be
// defined above this line, since constants of one source file are set up in the order in which
// they stand.
const std::string dialogue = banner + askGpx + askCsv + askGmt;
const std::string tooLong = "Error: file name longer than 99 characters: ";

struct DriverCase {
    // As in the other tables, GoogleTest needs the names to differ within the table.
    const char* name;
    // The arguments without the program's own name. With none the driver asks for its input.
    std::vector<std::string> args;
    // One answer per line, in the order of the prompts. It may end early, which leaves the later
    // answers empty.
    std::string input;  // standard input
    int status;
    std::string out;
    std::string err;
    // Given with its extension, as it appears in the directory. When it is empty the test also
    // demands that no file has been added.
    std::string csvName;  // the file written, empty for none
    std::string csv;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

// What SetUp puts into the directory. The order must stay sorted, because the test compares this
// list as it stands with the directory's when no CSV is expected.
const std::vector<std::string> inputs{"bad.gpx", "folder.gpx", "in.gpx"};

// Gives each case a fresh directory with a good file, a file holding one bad and one usable
// waypoint, and a directory whose name looks like a GPX file. The driver is called in this
// process, not as a program, so its working directory is that of the test itself.
class DriverTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override
    {
        dir.write("in.gpx", gpx(whiteHouse));
        dir.write("bad.gpx", gpx("<wpt lon=\"2\">\n</wpt>\n" + next));
        // Can be found by name but not read as a file, which separates the message for an
        // unreadable input from the one for a missing input.
        fs::create_directory(dir.file("folder.gpx"));
        // The old directory has to be remembered before the change. The cases use relative names
        // such as "in" and "out", and these resolve in the scratch directory just after the next
        // step.
        home = fs::current_path();
        fs::current_path(dir.path());
    }
    // The working directory belongs to the whole process, so leaving it changed would affect the
    // tests that follow. TearDown runs before the members are destroyed, so the process has left
    // the scratch directory by the time dir goes away.
    void TearDown() override { fs::current_path(home); }

    testutil::TempDir dir;
    // Within the fixture and its tests this member hides the string home that the extension cases
    // use.
    fs::path home;
};

// Checks the status, both streams, the CSV and the contents of the directory together, so a run
// that gives the right message but leaves a stray file behind fails.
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
        // The CSV may sort before or between the inputs, as ".csv" does, so the list is put back
        // in order before it is compared.
        std::sort(files.begin(), files.end());
        EXPECT_TRUE(testutil::sameBytes(c.csv, dir.read(c.csvName)));
    }
    // The whole listing is compared, so neither a leftover temporary file nor a missing input goes
    // unnoticed.
    EXPECT_EQ(dir.list(), files);
}

// With the added ".gpx" the name has 100 characters, one more than allowed. The limit thus applies
// to the name after its extension has been completed.
const std::string gpx96(96, 'g');
// The pair stands on either side of the limit: 95 and 4 characters make 99 and pass, 96 and 4 make
// 100 and are refused.
const std::string csv95(95, 'c'), csv96(96, 'c');
// The same edge for the triple: 99 characters get as far as the check of the fields and are
// refused there for having no commas, while 100 are refused for their length.
const std::string triple99(99, '5'), triple100(100, '5');
// Followed in the cases by the reason and by the triple, which is shown in upper case: "w" is
// reported as W.
const std::string refused = "Error: GMT triple refused, ";

// The triple is put in upper case before it is judged, and the direction before the DLS number:
// 25,q,9 is blamed on Q although 9 is past 6 as well. The offset may have five characters, so
// 12:30 passes and 10.255 does not. A triple of one character is refused as an argument, while in
// the dialogue it stands for no answer and gives 0,W,0. An output name without a dot gets ".csv",
// and one with a dot is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    quiloway, DriverTest,
    ::testing::Values(DriverCase{.name = "usage",
                                 .args = {"-h"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = usage,
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "usage from a path",
                                 .args = {"/data/in.gpx", "out"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = usage,
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "one argument",
                                 .args = {"absent.gpx"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = "CSV output file name required!\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "absent input gets .gpx",
                                 .args = {"absent", "out"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = "Error: could not find absent.gpx\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "default triple",
                                 .args = {"in", "out"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "triple upper-cased",
                                 .args = {"in", "out", "5,e,0"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "5,E,0\n"},
                      DriverCase{.name = "fourth argument drops the triple",
                                 .args = {"in", "out", "5,W,4", "extra"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "short triple refused",
                                 .args = {"in", "out", "w"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "not three fields: W\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "empty triple refused",
                                 .args = {"in", "out", ""},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "not three fields: \n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "four fields refused",
                                 .args = {"in", "out", "5,W,4,1"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "not three fields: 5,W,4,1\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "unknown direction refused",
                                 .args = {"in", "out", "25,Q,9"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the direction is not E or W: 25,Q,9\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "direction of two letters refused",
                                 .args = {"in", "out", "5,WE,4"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the direction is not E or W: 5,WE,4\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "signed offset refused",
                                 .args = {"in", "out", "-5,W,0"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the GMT offset is not hours such as 5, 5.5 or 5:30: -5,W,0\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "empty offset refused",
                                 .args = {"in", "out", ",W,0"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the GMT offset is not hours such as 5, 5.5 or 5:30: ,W,0\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "offset longer than its field refused",
                                 .args = {"in", "out", "10.255,e,0"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the GMT offset is longer than 5 characters: 10.255,E,0\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dls past 6 refused",
                                 .args = {"in", "out", "5,E,7"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the DLS number is not 0 to 6: 5,E,7\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dls with more than digits refused",
                                 .args = {"in", "out", "5,E,4 "},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the DLS number is not 0 to 6: 5,E,4 \n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "empty dls refused",
                                 .args = {"in", "out", "5,E,"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "the DLS number is not 0 to 6: 5,E,\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "offset in hours and minutes",
                                 .args = {"in", "out", "12:30,e,6"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "12:30,E,6\n"},
                      DriverCase{.name = "offset with a fraction",
                                 .args = {"in", "out", "5.5,w,0"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "5.5,W,0\n"},
                      DriverCase{.name = "output name with a dot kept",
                                 .args = {"in.gpx", "out.txt"},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = "out.txt",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "output in a missing directory",
                                 .args = {"in", "missing/out"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = "Error: could not create missing/out.csv\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "input is a directory",
                                 .args = {"folder.gpx", "out"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = "Error: could not read folder.gpx\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "skipped waypoint",
                                 .args = {"bad", "out"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = skipped + "3: <wpt lon=\"2\">\n",
                                 .csvName = "out.csv",
                                 .csv = nextLine},
                      DriverCase{.name = "input name too long",
                                 .args = {gpx96, "out"},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = tooLong + gpx96 + ".gpx\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "output name too long",
                                 .args = {"in", csv96},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = tooLong + csv96 + ".csv\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "output name of 99 characters",
                                 .args = {"in", csv95},
                                 .input = "",
                                 .status = 0,
                                 .out = banner,
                                 .err = "",
                                 .csvName = csv95 + ".csv",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "triple too long",
                                 .args = {"in", "out", triple100},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = "Error: GMT triple longer than 99 characters: " + triple100 + "\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "triple of 99 characters judged",
                                 .args = {"in", "out", triple99},
                                 .input = "",
                                 .status = 1,
                                 .out = banner,
                                 .err = refused + "not three fields: " + triple99 + "\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dialogue",
                                 .args = {},
                                 .input = "in\nout\n5,w,4\n",
                                 .status = 0,
                                 .out = dialogue,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "5,W,4\n"},
                      DriverCase{.name = "dialogue one-character triple",
                                 .args = {},
                                 .input = "in\nout\nw\n",
                                 .status = 0,
                                 .out = dialogue,
                                 .err = "",
                                 .csvName = "out.csv",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "dialogue two-character triple refused",
                                 .args = {},
                                 .input = "in\nout\n5w\n",
                                 .status = 1,
                                 .out = dialogue,
                                 .err = refused + "not three fields: 5W\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dialogue unusable triple refused",
                                 .args = {},
                                 .input = "in\nout\n25,q,9\n",
                                 .status = 1,
                                 .out = dialogue,
                                 .err = refused + "the direction is not E or W: 25,Q,9\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dialogue empty output name",
                                 .args = {},
                                 .input = "in.gpx\n\n\n",
                                 .status = 0,
                                 .out = dialogue,
                                 .err = "",
                                 .csvName = ".csv",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "dialogue input ends early",
                                 .args = {},
                                 .input = "in",
                                 .status = 0,
                                 .out = dialogue,
                                 .err = "",
                                 .csvName = ".csv",
                                 .csv = whiteHouseLine + "0,W,0\n"},
                      DriverCase{.name = "dialogue absent input",
                                 .args = {},
                                 .input = "absent\n",
                                 .status = 1,
                                 .out = banner + askGpx,
                                 .err = "Error: could not find absent.gpx\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dialogue without any answer",
                                 .args = {},
                                 .input = "",
                                 .status = 1,
                                 .out = banner + askGpx,
                                 .err = "Error: could not find .gpx\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dialogue output name too long",
                                 .args = {},
                                 .input = "in\n" + csv96 + "\n",
                                 .status = 1,
                                 .out = banner + askGpx + askCsv,
                                 .err = tooLong + csv96 + ".csv\n",
                                 .csvName = "",
                                 .csv = ""},
                      DriverCase{.name = "dialogue triple too long",
                                 .args = {},
                                 .input = "in\nout\n" + triple100 + "\n",
                                 .status = 1,
                                 .out = dialogue,
                                 .err = "Error: GMT triple longer than 99 characters: " + triple100 + "\n",
                                 .csvName = "",
                                 .csv = ""}),
    testutil::byName);

using quilowayDriver = DriverTest;

// Uses the directory of DriverTest under another suite name. No parameter is set for a TEST_F, so
// the body must not call GetParam().
TEST_F(quilowayDriver, FailedRunLeavesAnExistingOutputAlone)
{
    dir.write("out.csv", "old\n");
    std::istringstream in;
    std::ostringstream out, err;
    // The input is the directory, so the run fails while reading. The old file must come through
    // with its contents, which would be gone if the output had been emptied before the input was
    // known to be readable.
    EXPECT_EQ(runQuiloway({"folder.gpx", "out.csv"}, in, out, err), 1);
    EXPECT_EQ(dir.read("out.csv"), "old\n");
    // The old output is still there and nothing has been added beside it.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"bad.gpx", "folder.gpx", "in.gpx", "out.csv"}));
}

// ---- the real programs

TEST(quiloway, CommandLine)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpx(whiteHouse));
    // An earlier output is in place, so this run also shows that a good conversion replaces it
    // completely: nothing of "old" may remain in the result.
    dir.write("out.csv", "old\n");
    // Starts the built program with the scratch directory as its working directory, so the short
    // names resolve there and the test's own directory stays as it is.
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out", "5,e,0"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.csv"), whiteHouseLine + "5,E,0\n");
    // Shows that no helper file is left behind after the earlier output has been replaced.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.gpx", "out.csv"}));
}

TEST(quiloway, Dialogue)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpx(whiteHouse));
    // The last argument carries the text for standard input, here one answer for each of the three
    // prompts.
    const auto r = testutil::run(QUILOWAY_BIN, {}, dir.path(), {"in\nout\n5,w,4\n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dialogue);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.csv"), whiteHouseLine + "5,W,4\n");
}

// Run in an empty directory, so the help is shown to need no input file. The banner is on standard
// output and the usage on the error stream, as in the driver's cases.
TEST(quiloway, Usage)
{
    testutil::TempDir dir;
    const auto r = testutil::run(QUILOWAY_BIN, {"-h"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, usage);
}

TEST(quiloway, WriteErrorLeavesNoFile)
{
    testutil::TempDir dir;
    std::string waypoints;
    // Five lines of 45 bytes make the 225, more than twice the limit set below, so the write has
    // to break off after part of the output could have been stored.
    for (int i = 0; i < 5; ++i)
        waypoints += whiteHouse;
    dir.write("in.gpx", gpx(waypoints));  // 225 bytes of CSV; the messages fit in the limit
    // The 100 is the limit on file size for this run, and the empty text before it stands for
    // standard input. On POSIX systems a write past such a limit fails with EFBIG.
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path(), {"", 100});
    EXPECT_EQ(r.status, 1);
    // The reason is taken from strerror here too, because its wording depends on the C library.
    EXPECT_EQ(r.err, "Error: could not write out.csv: " + std::string(std::strerror(EFBIG)) + "\n");
    // A partly written CSV must not stay behind, as it could be taken for a complete one.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"in.gpx"});
}

// Converts the GPX file, then builds a database from the CSV; returns the CSV.
std::string convertAndBuild(const testutil::TempDir& dir, const std::string& file, std::size_t waypoints)
{
    // The function returns a value, and GoogleTest's ASSERT macros need one that returns nothing,
    // so the checks are EXPECTs. After a failure it goes on, and later checks may then fail as a
    // consequence.
    const auto way = testutil::run(QUILOWAY_BIN, {file, "places", "5,W,4"}, dir.path());
    EXPECT_EQ(way.status, 0);
    EXPECT_EQ(way.err, "");
    const std::string csv = dir.read("places.csv");
    // One line feed per waypoint means that none was skipped. The cast is there because std::count
    // returns a signed number and the two sides are compared.
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), waypoints);

    // Feeds the CSV just written to the real quilopack, so the two programs are tested on the file
    // that passes between them and not on a copy in memory.
    const auto pack = testutil::run(QUILOPACK_BIN, {"places.csv", "Places"}, dir.path());
    EXPECT_EQ(pack.status, 0);
    EXPECT_EQ(pack.out, "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n");
    EXPECT_EQ(pack.err, "");
    const std::size_t n = waypoints + 3;
    // The size depends on the number of waypoints alone, not on the length of names or values. For
    // 9 waypoints n is 12 and the file has 104 + 96 + 630 = 830 bytes; for 4 it is 104 + 56 + 280
    // = 440. The contents of the database are not looked at here.
    EXPECT_EQ(dir.read("Places.pdb").size(), 104 + 8 * n + 70 * waypoints);
    return csv;
}

TEST(quiloway, QuilopackAcceptsTheLines)
{
    testutil::TempDir dir;
    // Gathers nine waypoints that differ in the forms most likely to trouble quilopack: fields cut
    // to their length, an empty ele, a waypoint without children, coordinates on the limits and
    // signs written out. The local variable hides the function gpx(), so head and end tag are
    // added by hand.
    const std::string gpx =
        gpxHead + whiteHouse +
        waypoint("-33.891500000", "151.276700000", "<desc>Tide Pool</desc>\n<ele>2.000000</ele>\n") +
        waypoint("48.429000000", "-124.995996000",
                 "<desc>ABCDEFGHIJKLMNOPQRSTUVWXY</desc>\n<ele>1234.56789012</ele>\n") +
        "<wpt lon=\"-0.007600000\" lat=\"51.481600000\">\n<desc>Fish &amp; Chips</desc>\n<ele></ele>\n</wpt>\n" +
        waypoint("-12.34567890123456", "-179.99999999999", "<name>NODESC</name>\n") + "<wpt lat=\"0\" lon=\"0\"/>\n" +
        "<wpt lat=\"90\" lon=\"-180\"><desc>x</desc></wpt>\r\n" +
        waypoint("-90.000000000", "180.000000000", "<desc>ABCDEFGHIJKLMNOPQ</desc>\r\n") +
        waypoint("+38.5", "+77.25", "<desc>Signed</desc>\n") + "</gpx>\n";
    dir.write("in.gpx", gpx);
    // The 9 must match the waypoints listed above. It fixes the number of lines as well as the
    // size of the database.
    convertAndBuild(dir, "in.gpx", 9);
}

TEST(quiloway, BundledExampleConverts)
{
    testutil::TempDir dir;
    const std::string gpx = testutil::readFile(EXAMPLES_DIR "/places.gpx");
    dir.write("in.gpx", gpx);
    std::size_t waypoints = 0;
    // Counts the waypoints in the raw text, independently of the scanner. This holds as long as
    // the example writes a space after wpt and has no such tag inside a comment or CDATA section.
    for (std::size_t at = gpx.find("<wpt "); at != std::string::npos; at = gpx.find("<wpt ", at + 1))
        ++waypoints;
    // An example without waypoints would make the comparison of line counts meaningless, so the
    // test stops here in that case.
    ASSERT_GT(waypoints, 0u);
    const std::string csv = convertAndBuild(dir, "in.gpx", waypoints);
    // An empty elevation shows as two commas in a row, because the field then lies between the
    // direction and the triple with nothing in it.
    EXPECT_EQ(csv.find(",,"), std::string::npos) << "every bundled place has a name and an elevation:\n" << csv;
}

TEST(quiloway, RefusedTripleLeavesAnEarlierFile)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpx(whiteHouse));
    dir.write("out.csv", "old\n");
    // The input is good and just the DLS number is out of range, so the refusal comes from the
    // triple alone. It has to happen before the output is touched, which the old contents checked
    // below prove.
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out", "5,E,7"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, "Error: GMT triple refused, the DLS number is not 0 to 6: 5,E,7\n");
    EXPECT_EQ(dir.read("out.csv"), "old\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.gpx", "out.csv"}));
}

TEST(quiloway, RoutesOnlyToldWithAnEmptyFile)
{
    testutil::TempDir dir;
    // A file with no waypoints is a success with a warning, unlike a refused triple: the status is
    // 0 and the CSV is written, but it has no lines.
    dir.write("in.gpx", gpx("<rte>" + routePoint + "</rte>"));
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, onlyPoints + "1 route point: quiloway converts waypoints only\n");
    EXPECT_EQ(dir.read("out.csv"), "");
}

// Whatever quiloway writes with status 0 from any GPX file the tests and the
// fuzzer hold, quilopack's CSV reader takes without an error, under every
// triple the driver lets through.
TEST(quilowayProperty, QuilopackTakesWhatIsWrittenFromEveryHeldFile)
{
    std::vector<fs::path> files;
    // From the examples just the files ending in .gpx are taken, since other kinds may stand
    // beside them, while each regular file of the fuzzer's folder counts, whatever its name. The
    // iterator throws if a folder does not exist, which fails the test.
    for (const fs::path& dir : {fs::path(EXAMPLES_DIR), fs::path(FUZZ_CORPUS_DIR) / "gpx"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && (dir != fs::path(EXAMPLES_DIR) || entry.path().extension() == ".gpx"))
                files.push_back(entry.path());
    // A wrong path or an almost empty folder would let the loop below pass without having tried
    // much, so a minimum number of files is demanded first.
    ASSERT_GT(files.size(), 500u);
    std::size_t taken = 0;
    for (const fs::path& file : files) {
        const std::string gpx = testutil::readFile(file.string());
        // Two of the offsets fill the field to its five characters and use the two notations,
        // hours with minutes and hours with a fraction. The first is the default triple.
        for (const std::string_view gmt : {"0,W,0", "12:30,E,6", "10.25,W,0"}) {
            const Scan s = scan(gpx, gmt);
            // The promise covers runs that end well. Many of the held files are malformed, and for
            // those no claim about the CSV is made.
            if (!s.result.ok())
                continue;
            ++taken;
            // The file's name and the CSV are added because the input comes from a loop, and a
            // failure could not be traced to its file otherwise.
            EXPECT_EQ(quilopackErrors(s.csv), "") << file << ":\n" << s.csv;
        }
    }
    // If the scanner came to refuse each file, the loop would check nothing and still pass. This
    // demands at least one scan that went through to quilopack's checks.
    EXPECT_GT(taken, 0u);
}

TEST(quiloway, UnreadableEncodingWritesNoFile)
{
    testutil::TempDir dir;
    // The bytes themselves are plain ASCII, so the refusal rests on the declared name and not on a
    // byte-order mark or on NUL bytes.
    dir.write("in.gpx", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + gpx(whiteHouse));
    dir.write("out.csv", "old\n");
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot read a GPX file in the encoding UTF-16\n");
    // No waypoint could be read, so the earlier file stays. This differs from a file that is cut
    // short, where the lines read so far are written although the status is 1.
    EXPECT_EQ(dir.read("out.csv"), "old\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.gpx", "out.csv"}));
}

TEST(quiloway, CutFileWritesWhatWasRead)
{
    testutil::TempDir dir;
    dir.write("in.gpx", gpxHead + whiteHouse + "<wpt lat=\"1\" lon=\"2\"><name>Cut");
    const auto r = testutil::run(QUILOWAY_BIN, {"in", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: the GPX file ends inside a waypoint begun at line 8\n");
    // Status 1 does not mean that there is no output here: the complete waypoint and the one left
    // open are both in the file, the latter with the part of its name that was read.
    EXPECT_EQ(dir.read("out.csv"), whiteHouseLine + "0,W,0\nCut,1,N,2,E,,0,W,0\n");
}

TEST(quiloway, BundledHandheldExampleConverts)
{
    testutil::TempDir dir;
    dir.write("in.gpx", testutil::readFile(EXAMPLES_DIR "/handheld.gpx"));
    // The triple is the 5,W,4 that convertAndBuild passes. The last name stops at 17 characters, 8
    // for Lakeside, a space and 8 of the next word. The accented letter takes two bytes in the
    // file but counts as one character towards that limit.
    EXPECT_EQ(convertAndBuild(dir, "in.gpx", 4),
              "Fish & Chips,44.669800,N,63.613900,W,19.42 m,5,W,4\n"
              "Ferry Dartmouth,44.642400,N,63.567300,W,4.03 m,5,W,4\n"
              "Caf\xc3\xa9 Garden,44.636900,N,63.590700,W,57.81 m,5,W,4\n"
              "Lakeside Trailhea,44.723100,N,63.682200,W,88.10 m,5,W,4\n");
}

}  // namespace
