// quilomap's functions: the places of records in each format, against the
// expected text and against expat, the coordinates against quilopack's
// conversion, the elevations and the command line.
#include "charset.h"
#include "degrees.h"
#include "formats.h"
#include "maprecords.h"
#include "number.h"
#include "options.h"
#include "place.h"
#include "testutil.h"
#include "text.h"

#include <expat.h>

#include <cmath>
#include <random>
#include <sstream>

namespace {

using maprecords::Fields;
using maprecords::record;

// ---- each format against the expected text

const std::string gpxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"quilomap test\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xmlns:quilo=\"http://quilo.example.org/xmlns/gpx/1\">\n";
// Each tail closes what its head opens, so a whole expected file is the head, the fragments of the
// places in order, then the tail.
const std::string gpxTail = "</gpx>\n";
// The head has no name element of its own under Document. The KML test below counts every name
// element in the file and needs one for each case.
const std::string kmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
const std::string kmlTail = "</Document>\n</kml>\n";
// The head ends in a newline and the tail starts with one, while a feature carries none. Features
// can then be joined with ",\n" and the last one still gets its line end from the tail.
const std::string geojsonHead = "{\"type\":\"FeatureCollection\",\"features\":[\n";
const std::string geojsonTail = "\n]}\n";

// One record and what it must become in each format. The three fragments hold the place alone,
// without head, tail or separator, so that the same table serves the tests of one place and the
// test of several.
struct FormatCase {
    // GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
    // its messages instead of a dump of the struct's bytes.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // In the order name, latitude, N or S, longitude, E or W, elevation, GMT offset, its
    // direction, dls. The text is in the handheld's character set: \xe9 is one byte here and
    // becomes \xc3\xa9 in the outputs.
    Fields fields;
    std::string gpx;
    std::string kml;
    std::string geojson;
    std::string utf8Name;  // the name as an XML or JSON reader gives it back
};

// The numbers can be checked by hand: 48:51.25 is 48 + 51.25/60 = 48.854166667 at nine places, 57
// ft is 57 * 0.3048 = 17.3736 and gives 17.374 at three, and 180 E comes out as -180. An elevation
// that is no number leaves out ele and the third coordinate but keeps its text in the extra data.
// Literals are split after a hex escape wherever a hex digit such as b follows, which would
// otherwise join the escape. A carriage return is written as &#13; because an XML reader turns a
// bare one into a line feed.
const std::vector<FormatCase> formatCases{
    {"accents and markup in the name",
     {"Caf\xe9 & <Bar>", "48:51.25", 'N', "2:19.97", 'E', "35 m", "1", 'E', 2},
     "<wpt lat=\"48.854166667\" lon=\"2.332833333\">\n"
     "  <ele>35</ele>\n"
     "  <name>Caf\xc3\xa9 &amp; &lt;Bar&gt;</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"1\" gmtDirection=\"E\" dls=\"2\" elevation=\"35 m\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>Caf\xc3\xa9 &amp; &lt;Bar&gt;</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>1</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>E</value></Data>\n"
     "      <Data name=\"dls\"><value>2</value></Data>\n"
     "      <Data name=\"elevation\"><value>35 m</value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>2.332833333,48.854166667,35</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[2.332833333,48.854166667,35]},"
     "\"properties\":{\"name\":\"Caf\xc3\xa9 & <Bar>\",\"gmtOffset\":\"1\",\"gmtDirection\":\"E\",\"dls\":2,"
     "\"elevation\":\"35 m\"}}",
     "Caf\xc3\xa9 & <Bar>"},
    {"south and west, no elevation",
     {"Cape Horn", "55:58.8", 'S', "67:16.2", 'W', "", "3", 'W', 0},
     "<wpt lat=\"-55.98\" lon=\"-67.27\">\n"
     "  <name>Cape Horn</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"3\" gmtDirection=\"W\" dls=\"0\" elevation=\"\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>Cape Horn</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>3</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>W</value></Data>\n"
     "      <Data name=\"dls\"><value>0</value></Data>\n"
     "      <Data name=\"elevation\"><value></value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>-67.27,-55.98</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-67.27,-55.98]},"
     "\"properties\":{\"name\":\"Cape Horn\",\"gmtOffset\":\"3\",\"gmtDirection\":\"W\",\"dls\":0,"
     "\"elevation\":\"\"}}",
     "Cape Horn"},
    {"decimal text, elevation in feet",
     {"Old Mill", "38.8977", 'N', "77.0365", 'W', "57 ft", "5", 'W', 4},
     "<wpt lat=\"38.8977\" lon=\"-77.0365\">\n"
     "  <ele>17.374</ele>\n"
     "  <name>Old Mill</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"5\" gmtDirection=\"W\" dls=\"4\" elevation=\"57 ft\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>Old Mill</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>5</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>W</value></Data>\n"
     "      <Data name=\"dls\"><value>4</value></Data>\n"
     "      <Data name=\"elevation\"><value>57 ft</value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>-77.0365,38.8977,17.374</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-77.0365,38.8977,17.374]},"
     "\"properties\":{\"name\":\"Old Mill\",\"gmtOffset\":\"5\",\"gmtDirection\":\"W\",\"dls\":4,"
     "\"elevation\":\"57 ft\"}}",
     "Old Mill"},
    {"feet spelt out",
     {"Hill Top", "1.5", 'N', "2.25", 'E', "100 FEET", "5.5", 'E', 5},
     "<wpt lat=\"1.5\" lon=\"2.25\">\n"
     "  <ele>30.48</ele>\n"
     "  <name>Hill Top</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"5.5\" gmtDirection=\"E\" dls=\"5\" elevation=\"100 FEET\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>Hill Top</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>5.5</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>E</value></Data>\n"
     "      <Data name=\"dls\"><value>5</value></Data>\n"
     "      <Data name=\"elevation\"><value>100 FEET</value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>2.25,1.5,30.48</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[2.25,1.5,30.48]},"
     "\"properties\":{\"name\":\"Hill Top\",\"gmtOffset\":\"5.5\",\"gmtDirection\":\"E\",\"dls\":5,"
     "\"elevation\":\"100 FEET\"}}",
     "Hill Top"},
    {"free-text elevation, quotes, longitude 180",
     {"Say \"hi\"", "0:30", 'S', "180", 'E', "hilltop", "12:30", 'E', 6},
     "<wpt lat=\"-0.5\" lon=\"-180\">\n"
     "  <name>Say \"hi\"</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"12:30\" gmtDirection=\"E\" dls=\"6\" elevation=\"hilltop\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>Say \"hi\"</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>12:30</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>E</value></Data>\n"
     "      <Data name=\"dls\"><value>6</value></Data>\n"
     "      <Data name=\"elevation\"><value>hilltop</value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>-180,-0.5</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-180,-0.5]},"
     "\"properties\":{\"name\":\"Say \\\"hi\\\"\",\"gmtOffset\":\"12:30\",\"gmtDirection\":\"E\",\"dls\":6,"
     "\"elevation\":\"hilltop\"}}",
     "Say \"hi\""},
    {"signed metres",
     {"Dead Sea", "31:33.54", 'N', "35:28.392", 'E', "-430 m", "2", 'E', 1},
     "<wpt lat=\"31.559\" lon=\"35.4732\">\n"
     "  <ele>-430</ele>\n"
     "  <name>Dead Sea</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"2\" gmtDirection=\"E\" dls=\"1\" elevation=\"-430 m\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>Dead Sea</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>2</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>E</value></Data>\n"
     "      <Data name=\"dls\"><value>1</value></Data>\n"
     "      <Data name=\"elevation\"><value>-430 m</value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>35.4732,31.559,-430</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[35.4732,31.559,-430]},"
     "\"properties\":{\"name\":\"Dead Sea\",\"gmtOffset\":\"2\",\"gmtDirection\":\"E\",\"dls\":1,"
     "\"elevation\":\"-430 m\"}}",
     "Dead Sea"},
    {"control bytes and the euro sign",
     {"a\x01"
      "b\tc\r\x80",
      "1", 'N', "2", 'E', "3m", "0", 'E', 3},
     "<wpt lat=\"1\" lon=\"2\">\n"
     "  <ele>3</ele>\n"
     "  <name>a\xef\xbf\xbd"
     "b\tc&#13;\xe2\x82\xac</name>\n"
     "  <extensions>\n"
     "    <quilo:place gmtOffset=\"0\" gmtDirection=\"E\" dls=\"3\" elevation=\"3m\"/>\n"
     "  </extensions>\n"
     "</wpt>\n",
     "  <Placemark>\n"
     "    <name>a\xef\xbf\xbd"
     "b\tc&#13;\xe2\x82\xac</name>\n"
     "    <ExtendedData>\n"
     "      <Data name=\"gmtOffset\"><value>0</value></Data>\n"
     "      <Data name=\"gmtDirection\"><value>E</value></Data>\n"
     "      <Data name=\"dls\"><value>3</value></Data>\n"
     "      <Data name=\"elevation\"><value>3m</value></Data>\n"
     "    </ExtendedData>\n"
     "    <Point><coordinates>2,1,3</coordinates></Point>\n"
     "  </Placemark>\n",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[2,1,3]},"
     "\"properties\":{\"name\":\"a\\u0001b\\tc\\r\xe2\x82\xac\",\"gmtOffset\":\"0\",\"gmtDirection\":\"E\","
     "\"dls\":3,\"elevation\":\"3m\"}}",
     "a\xef\xbf\xbd"
     "b\tc\r\xe2\x82\xac"},
};

// The place of each record, checked to have none of the errors placeOf finds.
std::vector<Place> placesOf(const std::vector<pdb::LocationRecord>& records)
{
    // A Place points at its record, so the vector passed in has to outlive the places returned.
    std::vector<Place> places;
    for (const auto& rec : records) {
        const auto p = placeOf(rec);
        // EXPECT and not ASSERT, since a fatal assertion returns void and this function returns a
        // vector. A refused record is reported and left out, so the output then also falls short
        // of the expected one.
        EXPECT_TRUE(p) << placeError(rec);
        if (p)
            places.push_back(*p);
    }
    return places;
}

// Takes records through placesOf and writeMap, the path from handheld record to finished file, and
// returns the bytes for comparison or parsing.
std::string written(Format format, const std::vector<pdb::LocationRecord>& records)
{
    std::ostringstream out;
    const std::vector<Place> places = placesOf(records);
    // The last argument has to equal the creator attribute in gpxHead, or every GPX comparison
    // differs in its second line.
    writeMap(out, format, eachOf(places), "quilomap test");
    return out.str();
}

// The parameter is a whole FormatCase, so each row of formatCases runs, and is reported, as a test
// of its own.
class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, EachFormatAsExpected)
{
    const FormatCase& c = GetParam();
    // The element type is deduced from record, which makes this a vector of one record, as written
    // takes it.
    const std::vector records{record(c.fields)};
    EXPECT_TRUE(testutil::sameBytes(gpxHead + c.gpx + gpxTail, written(Format::gpx, records)));
    EXPECT_TRUE(testutil::sameBytes(kmlHead + c.kml + kmlTail, written(Format::kml, records)));
    EXPECT_TRUE(testutil::sameBytes(geojsonHead + c.geojson + geojsonTail, written(Format::geojson, records)));
}

INSTANTIATE_TEST_SUITE_P(quilomap, FormatTest, ::testing::ValuesIn(formatCases), testutil::byName);

// Checks what a single place cannot show: that the order of the records is kept, that GeoJSON puts
// a comma between features but not after the last, and that an empty list still gives a complete
// file.
TEST(quilomapFormat, SeveralPlacesInOrderAndNone)
{
    std::vector<pdb::LocationRecord> records;
    std::string gpx = gpxHead, kml = kmlHead, geojson = geojsonHead;
    for (const FormatCase& c : formatCases) {
        records.push_back(record(c.fields));
        gpx += c.gpx;
        kml += c.kml;
        // The record is pushed before this line, so the size is 1 for the first case and the
        // separator goes in front of each later one.
        geojson += (records.size() > 1 ? ",\n" : "") + c.geojson;
    }
    EXPECT_TRUE(testutil::sameBytes(gpx + gpxTail, written(Format::gpx, records)));
    EXPECT_TRUE(testutil::sameBytes(kml + kmlTail, written(Format::kml, records)));
    EXPECT_TRUE(testutil::sameBytes(geojson + geojsonTail, written(Format::geojson, records)));

    EXPECT_EQ(written(Format::gpx, {}), gpxHead + gpxTail);
    EXPECT_EQ(written(Format::kml, {}), kmlHead + kmlTail);
    // Spelt out because head plus tail would have two newlines here. With no feature between them
    // the writer gives only one.
    EXPECT_EQ(written(Format::geojson, {}), "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n");
}

// ---- expat reads what the writers write

// The elements of a document as expat gives them: namespace URI and local
// name joined by a space, attributes, text, and the path of parents.
struct Element {
    std::string name;
    // An attribute without a prefix belongs to no namespace, so its key is the plain name, such as
    // "lat".
    std::map<std::string, std::string> attributes;
    // Only the characters directly inside this element, not those of its children. The line breaks
    // and indents between child tags are collected here too.
    std::string text;
    std::size_t parent;  // index of the parent, or npos for the root
};

// A document as a flat list. Elements are added at their start tags, so the root is at index 0 and
// a parent comes before its children. When wellFormed is false, elements holds what was read up to
// the error and error says where it was.
struct Parsed {
    bool wellFormed = false;
    std::string error;
    std::vector<Element> elements;
    // The children of element i, their indexes in document order.
    std::vector<std::size_t> children(std::size_t i) const
    {
        // Direct children only. Each call scans the whole list, which is fine for the small table
        // of cases but would be slow if called for each of thousands of places.
        std::vector<std::size_t> c;
        for (std::size_t k = 0; k < elements.size(); ++k)
            if (elements[k].parent == i)
                c.push_back(k);
        return c;
    }
    // Unlike children, this finds elements at any depth. The indexes come in document order, so
    // the i-th match belongs to the i-th place as long as each place has exactly one such element.
    std::vector<std::size_t> named(const std::string& name) const
    {
        std::vector<std::size_t> found;
        for (std::size_t k = 0; k < elements.size(); ++k)
            if (elements[k].name == name)
                found.push_back(k);
        return found;
    }
};

// What the expat callbacks share. The open elements are kept as a stack of indexes and not of
// pointers, because elements moves its contents when it grows.
struct ParseState {
    Parsed* parsed;
    std::vector<std::size_t> open;
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& s = *static_cast<ParseState*>(data);
    // The parent is the top of the stack before this element is pushed. An empty stack means the
    // root, which gets npos.
    Element e{name, {}, "", s.open.empty() ? std::string::npos : s.open.back()};
    // Expat passes the attributes as one flat array, name then value, ended by a null pointer,
    // hence the step of two.
    for (const XML_Char** a = attributes; *a; a += 2)
        e.attributes[a[0]] = a[1];
    s.parsed->elements.push_back(e);
    s.open.push_back(s.parsed->elements.size() - 1);
}

// Expat reports an end tag only when it matches the open element, so there is an index to pop each
// time.
void XMLCALL endElement(void* data, const XML_Char*) { static_cast<ParseState*>(data)->open.pop_back(); }

// Expat may hand over one run of text in several pieces and ends none with a zero byte. The pieces
// are therefore appended by size to the innermost open element.
void XMLCALL text(void* data, const XML_Char* t, int size)
{
    auto& s = *static_cast<ParseState*>(data);
    if (!s.open.empty())
        s.parsed->elements[s.open.back()].text.append(t, static_cast<std::size_t>(size));
}

// Runs expat over the whole document at once and collects its elements through the three
// callbacks. A malformed document is not an assertion failure here: callers check wellFormed and
// show the error.
Parsed parseXml(const std::string& xml)
{
    Parsed parsed;
    ParseState state{&parsed, {}};
    // The namespace-aware parser, with a space between URI and local name. The prefixes gpxNs,
    // quiloNs and kmlNs end in the same space.
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, text);
    // The final 1 says that no more input follows, so a document cut short, with elements still
    // open, is an error as well. The size goes in as an int, which limits how large a test
    // document can be.
    parsed.wellFormed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    // The error code and the line are held by the parser, so they are read before it is freed.
    if (!parsed.wellFormed)
        parsed.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return parsed;
}

// The space at the end of these three is the separator given to XML_ParserCreateNS, so that gpxNs
// + "wpt" is exactly the name expat reports.
const std::string gpxNs = "http://www.topografix.com/GPX/1/1 ";
const std::string quiloNs = "http://quilo.example.org/xmlns/gpx/1 ";
const std::string kmlNs = "http://www.opengis.net/kml/2.2 ";

// The children of a GPX wpt in the order the schema gives them.
const std::vector<std::string> wptOrder{"ele",  "time", "magvar",        "geoidheight", "name",      "cmt", "desc",
                                        "src",  "link", "sym",           "type",        "fix",       "sat", "hdop",
                                        "vdop", "pdop", "ageofdgpsdata", "dgpsid",      "extensions"};

// One record for each row, in the order of formatCases. The tests below rely on that to compare
// the i-th place in a file with the i-th case.
std::vector<pdb::LocationRecord> tableRecords()
{
    std::vector<pdb::LocationRecord> records;
    for (const FormatCase& c : formatCases)
        records.push_back(record(c.fields));
    return records;
}

// std::stod throws on text that does not start with a number, and GoogleTest reports the exception
// as a failure.
double degreesOf(const std::string& text) { return std::stod(text); }

// Reads the GPX file back as a GPX reader would and checks it against the schema's rules on order
// and ranges and against the fields that went in.
TEST(quilomapExpat, GpxWellFormedInSchemaOrder)
{
    const Parsed gpx = parseXml(written(Format::gpx, tableRecords()));
    ASSERT_TRUE(gpx.wellFormed) << gpx.error;
    ASSERT_FALSE(gpx.elements.empty());
    EXPECT_EQ(gpx.elements[0].name, gpxNs + "gpx");
    // at throws when the attribute is missing, so a missing one fails the test as a wrong one
    // does.
    EXPECT_EQ(gpx.elements[0].attributes.at("version"), "1.1");
    EXPECT_EQ(gpx.elements[0].attributes.at("creator"), "quilomap test");
    // Everything directly under the root has to be a wpt: the count is checked here and each name
    // in the loop.
    const auto wpts = gpx.children(0);
    ASSERT_EQ(wpts.size(), formatCases.size());
    for (std::size_t i = 0; i < wpts.size(); ++i) {
        const FormatCase& c = formatCases[i];
        const Element& wpt = gpx.elements[wpts[i]];
        EXPECT_EQ(wpt.name, gpxNs + "wpt");
        const double lat = degreesOf(wpt.attributes.at("lat"));
        const double lon = degreesOf(wpt.attributes.at("lon"));
        EXPECT_TRUE(lat >= -90 && lat <= 90) << c.name;
        // The schema's longitude stops short of 180, so the case with 180 E passes only because it
        // is written as -180.
        EXPECT_TRUE(lon >= -180 && lon < 180) << c.name;
        // The place in wptOrder of the child before. With ele, name and extensions the positions
        // are 0, 4 and 18. Equal positions pass, so only a step backwards fails.
        std::size_t last = 0;
        for (const std::size_t k : gpx.children(wpts[i])) {
            const Element& child = gpx.elements[k];
            // An element of another namespace may stand inside extensions but not directly under
            // wpt. The check also makes it valid to cut the namespace off by its length in the
            // next step.
            ASSERT_TRUE(child.name.starts_with(gpxNs)) << child.name;
            const auto at = std::find(wptOrder.begin(), wptOrder.end(), child.name.substr(gpxNs.size()));
            ASSERT_NE(at, wptOrder.end()) << child.name;
            EXPECT_GE(static_cast<std::size_t>(at - wptOrder.begin()), last) << c.name << ": " << child.name;
            last = static_cast<std::size_t>(at - wptOrder.begin());
            if (child.name == gpxNs + "name") {
                EXPECT_EQ(child.text, c.utf8Name) << c.name;
            }
            if (child.name == gpxNs + "extensions") {
                const auto ext = gpx.children(k);
                ASSERT_EQ(ext.size(), 1u);
                const Element& place = gpx.elements[ext[0]];
                EXPECT_EQ(place.name, quiloNs + "place");
                // The attributes are compared with the record's own bytes. That works because
                // these fields are plain ASCII in every case of the table; a case with other
                // characters would need its UTF-8 form here.
                EXPECT_EQ(place.attributes.at("gmtOffset"), c.fields.gmt);
                EXPECT_EQ(place.attributes.at("gmtDirection"), std::string(1, c.fields.gmtew));
                EXPECT_EQ(place.attributes.at("dls"), std::to_string(c.fields.dls));
                EXPECT_EQ(place.attributes.at("elevation"), c.fields.elev);
            }
        }
    }
}

TEST(quilomapExpat, KmlWellFormedWithNamesAndPoints)
{
    const Parsed kml = parseXml(written(Format::kml, tableRecords()));
    ASSERT_TRUE(kml.wellFormed) << kml.error;
    EXPECT_EQ(kml.elements[0].name, kmlNs + "kml");
    const auto placemarks = kml.named(kmlNs + "Placemark");
    ASSERT_EQ(placemarks.size(), formatCases.size());
    // Counts elements only. The name attributes of the Data elements are not among them.
    const auto names = kml.named(kmlNs + "name");
    const auto coordinates = kml.named(kmlNs + "coordinates");
    ASSERT_EQ(names.size(), formatCases.size());
    ASSERT_EQ(coordinates.size(), formatCases.size());
    for (std::size_t i = 0; i < formatCases.size(); ++i) {
        EXPECT_EQ(kml.elements[names[i]].text, formatCases[i].utf8Name);
        const std::string& text = kml.elements[coordinates[i]].text;
        // Longitude, latitude and elevation are split by two commas, and without an elevation
        // there is one. The test is whether elevationOf has a value, not what it is, so an
        // elevation of 0 still counts as present.
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), elevationOf(formatCases[i].fields.elev) ? 2 : 1) << text;
    }
}

// Every byte a name may hold, in names of up to 17: the file stays well-formed
// and each name comes back as UTF-8 of its handheld characters, the control
// bytes XML cannot carry as U+FFFD and the undefined ones dropped.
TEST(quilomapExpat, NoNameBreaksTheFile)
{
    // A fixed seed gives the same names in each run. The numbers are reduced with % and not by a
    // distribution, whose results may differ between standard libraries.
    std::mt19937 random(20);
    std::vector<pdb::LocationRecord> records;
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        std::string utf8;
        // From 0 to 17. An empty name must still give a name element, or the counts below differ.
        const std::size_t size = random() % 18;
        for (std::size_t k = 0; k < size; ++k) {
            // From 1 to 255, leaving out the zero byte.
            const char c = static_cast<char>(1 + random() % 255);
            name += c;
            // Plain char may be signed, and then bytes from 0x80 up would be negative and pass for
            // control bytes in the comparison with 0x20.
            const auto b = static_cast<unsigned char>(c);
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // allows, so they take the ordinary conversion.
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
                utf8 += "\xef\xbf\xbd";
            } else {
                std::array<char, 4> room{};
                // The result of toUtf8 bounds what is appended, so an undefined byte adds nothing
                // to the expected name.
                utf8.append(room.data(), charset::toUtf8(b, room.data()));
            }
        }
        // The same random bytes go into the elevation and the GMT offset, so that attribute values
        // are tried as well as element text. The coordinates are fixed and valid, because placesOf
        // reports any record that is refused.
        records.push_back(record({name, "1", 'N', "1", 'E', name.substr(0, 13), name.substr(0, 5), 'E', 0}));
        expected.push_back(utf8);
    }
    // GeoJSON is left out, as expat reads only XML.
    for (const Format format : {Format::gpx, Format::kml}) {
        const Parsed doc = parseXml(written(format, records));
        ASSERT_TRUE(doc.wellFormed) << doc.error;
        const auto names = doc.named(format == Format::gpx ? gpxNs + "name" : kmlNs + "name");
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(names.size(), expected.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(doc.elements[names[i]].text, expected[i]) << i;
    }
}

// ---- decimals: value / 10^places, no trailing zeros, no '.' without a fraction

// The decimal of value / 10^places, made the plain way: every digit, then
// the point put in and the zeros after it taken off.
std::string plainDecimal(std::int64_t value, int places)
{
    const bool negative = value < 0;
    // Converted to unsigned first, so that the negation in the next step is defined for every
    // value, even the lowest int64, whose positive counterpart does not fit.
    const auto magnitude = static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(negative ? 0 - magnitude : magnitude);
    // Pads to at least places + 1 digits, which leaves one in front of the point: 5 with three
    // places becomes 0005 and then 0.005.
    digits.insert(0, static_cast<std::size_t>(std::max(0, places + 1 - static_cast<int>(digits.size()))), '0');
    std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(places)) + "." +
                       digits.substr(digits.size() - static_cast<std::size_t>(places));
    // The loop stops at the point at the latest, so zeros of the whole part stay: 30480 with three
    // places goes from 30.480 to 30.48, and 100000 from 100.000 to 100 followed by a bare point,
    // which the next step removes.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // The sign depends on value being below zero, so zero is written as 0 and not as -0.
    return (negative ? "-" : "") + text;
}

// Calls the writers' own appendDecimal, so that it can be held against plainDecimal. Places is a
// template argument there and so has to be one here.
template <int Places>
std::string decimal(std::int64_t value)
{
    // The text:: here is the namespace, although a callback above is also called text: a name
    // before :: is not looked up among functions.
    char buffer[text::maxDecimalBytes];
    return std::string(buffer, text::appendDecimal<Places>(buffer, value));
}

TEST(quilomapText, DecimalsAsWrittenThePlainWay)
{
    // Values on both sides of a power of ten, coordinates in billionths of a degree up to
    // 180'000'000'000, elevations in millimetres such as 8'848'000, and the largest int64 in both
    // signs.
    std::vector<std::int64_t> values{0,
                                     1,
                                     -1,
                                     9,
                                     10,
                                     99,
                                     100,
                                     999,
                                     1000,
                                     1'000'000,
                                     999'999'999,
                                     1'000'000'000,
                                     5'219'903'000,
                                     180'000'000'000,
                                     -179'999'999'999,
                                     123'456'789'012,
                                     100'000'000,
                                     8'848'000,
                                     17'374,
                                     -430'000,
                                     30'480,
                                     5,
                                     std::numeric_limits<std::int64_t>::max(),
                                     -std::numeric_limits<std::int64_t>::max()};
    std::mt19937_64 random(70);
    // Every third value has its last four digits set to zero, as 123456789 becomes 123450000, and
    // odd turns are negated. Magnitudes stay below 400'000'000'000, a little over twice the 180
    // degrees a coordinate can reach.
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t magnitude = static_cast<std::int64_t>(random() % 400'000'000'000);
        // Most with zeros at the end, as coordinates in millionths and elevations in metres have them.
        const std::int64_t rounded = i % 3 == 0 ? magnitude / 10'000 * 10'000 : magnitude;
        values.push_back(i % 2 ? -rounded : rounded);
    }
    // Each value is tried with nine places, as for degrees, and with three, as for metres.
    for (const std::int64_t v : values) {
        EXPECT_EQ(decimal<9>(v), plainDecimal(v, 9)) << v;
        EXPECT_EQ(decimal<3>(v), plainDecimal(v, 3)) << v;
    }
}

// ---- coordinates: quilopack converts the decimal back to the same text

// The decimal text quilomap writes for a coordinate field's text.
std::string decimalOf(const std::string& field)
{
    // The field goes in as the latitude, with longitude 0 and no elevation, so the decimal stands
    // in the KML between "0," and the next tag.
    const pdb::LocationRecord rec = record({"x", field, 'N', "0", 'E', "", "0", 'E', 0});
    const auto p = placeOf(rec);
    EXPECT_TRUE(p) << field << ": " << placeError(rec);
    std::ostringstream out;
    // A refused field has already been reported. The stand-by Place lets the writing go on without
    // reading an empty optional. It points at rec, which lives to the end of the function.
    const std::vector<Place> one{p.value_or(Place{.record = &rec, .elevation = {}})};
    writeMap(out, Format::kml, eachOf(one), "");
    const std::string kml = out.str();
    // 15 is the length of "<coordinates>0,", so from is the first character of the latitude.
    const std::size_t from = kml.find("<coordinates>0,") + 15;
    return kml.substr(from, kml.find('<', from) - from);
}

// Shows that nine decimals lose nothing quilopack can express: its finest step, 0.000001 minutes,
// is about 0.0000000167 degrees, some 16 units of the last decimal. Both texts go through
// convert2DM, so the comparison is of its results and not of the spelling.
TEST(quilomapCoordinates, QuilopackConvertsTheDecimalBackToTheSameText)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const auto degrees = random() % 181;
        std::string field = std::to_string(degrees);
        if (i % 2 == 0) {
            // Degree-minute text as quilopack writes it, up to six decimals of minutes.
            field += ":" + std::to_string(random() % 60);
            const int places = static_cast<int>(random() % 7);
            // With no places the point is left out too. Otherwise the number is padded to six
            // digits, so that 42 becomes 000042, and cut to the places wanted.
            if (places > 0) {
                std::string fraction = std::to_string(random() % 1000000);
                fraction.insert(0, 6 - fraction.size(), '0');
                field += "." + fraction.substr(0, static_cast<std::size_t>(places));
            }
        } else {
            // A decimal as quilopack stores it unconverted, up to nine places.
            std::string fraction = std::to_string(random() % 1000000000);
            // The cut may leave no digits at all, which gives a number ending in its point, such
            // as 7., a form the number reader also has to take.
            fraction.insert(0, 9 - fraction.size(), '0');
            field += "." + fraction.substr(0, random() % 10);
        }
        // Degrees are drawn up to 180, but decimalOf puts the field in the latitude, where more
        // than 90 is an error.
        if (parse(field).value > 90)
            continue;
        const std::string decimal = decimalOf(field);
        // Fatal, so that one wrong conversion does not print a message for each of the many texts
        // that follow.
        ASSERT_EQ(convert2DM(decimal), convert2DM(field)) << field << " written as " << decimal;
    }
}

TEST(quilomapCoordinates, PastTheRangeOrNotANumberIsAnError)
{
    // The first two lie just beyond the limit, by a thousandth of a minute and a millionth of a
    // degree. A sign is refused because the direction comes from the letter N, S, E or W.
    const std::vector<std::pair<Fields, std::string>> wrong{
        {{"x", "90:0.001", 'N', "0", 'E', "", "0", 'E', 0}, "the latitude '90:0.001' is past 90 degrees"},
        {{"x", "0", 'N', "180.000001", 'W', "", "0", 'E', 0}, "the longitude '180.000001' is past 180 degrees"},
        {{"x", "-1", 'N', "0", 'E', "", "0", 'E', 0}, "the latitude '-1' is not a number"},
        {{"x", "0", 'N', "1x", 'E', "", "0", 'E', 0}, "the longitude '1x' is not a number"},
    };
    for (const auto& [fields, message] : wrong) {
        EXPECT_FALSE(placeOf(record(fields))) << message;
        EXPECT_EQ(placeError(record(fields)), message);
    }
    // Exactly 90 and 180 are still in range, and S and W make them negative. Only lat and lon are
    // read from the result, since the temporary record it was made from is gone after this
    // statement.
    const auto west = placeOf(record({"x", "90", 'S', "180", 'W', "", "0", 'E', 0}));
    ASSERT_TRUE(west);
    EXPECT_EQ(west->lat, -90 * nanodegreesPerDegree);
    EXPECT_EQ(west->lon, -180 * nanodegreesPerDegree);
}

// ---- coordinates read in integers give what the number reader gives

// The longitude placeOf reads from a text, against the number reader's value
// of it rounded to billionths; false where they differ, with the two shown.
::testing::AssertionResult readAsTheNumberReaderReadsIt(const std::string& text)
{
    // Placed in the longitude, whose limit of 180 lets more texts through than the latitude's 90.
    const pdb::LocationRecord rec = record({"x", "0", 'N', text, 'E', "", "0", 'E', 0});
    const auto place = placeOf(rec);
    const Number n = parse(text);
    // Where the number reader refuses the text or gives more than 180, placeOf has to refuse it
    // too. Both directions are checked, so a text accepted by only one of them fails.
    const bool inRange = n.valid && n.value <= 180;
    if (!inRange)
        return place ? ::testing::AssertionFailure() << "'" << text << "' read as " << place->lon
                     : ::testing::AssertionSuccess();
    if (!place)
        return ::testing::AssertionFailure() << "'" << text << "' refused: " << placeError(rec);
    const std::int64_t want = nanodegreesOf(n.value);
    // 180 E is stored as -180, so that one difference in sign is allowed. Any other has to match
    // to the billionth.
    if (place->lon != want && !(want == 180 * nanodegreesPerDegree && place->lon == -want))
        return ::testing::AssertionFailure() << "'" << text << "' read as " << place->lon << ", not " << want;
    return ::testing::AssertionSuccess();
}

TEST(quilomapCoordinates, EveryFormTheNumberReaderTakes)
{
    // The edges of the syntax: empty text, a missing part before or after the point or colon,
    // leading zeros, a second colon or point, trailing letters, sixty minutes and more, and values
    // just past 180. The helper takes the number reader's verdict for each, so no expected values
    // are listed.
    const std::vector<std::string> forms{
        "",          "7",           "07",           "7.",          ".5",          "7.5",        "179.999999",
        "180",       "180.000000",  "180.000001",   "7.1234567",   "7.123456789", "12345678.9", "7:",
        ":5",        "7:5",         "7:05",         "7:5.",        "7:.5",        "7:5.1",      "7:59.999999",
        "179:59.99", "180:00",      "180:0.000001", "7:5.1234567", "1:2:3",       "007:05.5",   "123:45.678901",
        "89:60",     "0:0",         "1234:5",       "7:123",       "7:5.5.5",     "7.5:3",      "7a",
        "7:5x",      "1:99.999999", "999:99.999999"};
    for (const std::string& text : forms)
        EXPECT_TRUE(readAsTheNumberReaderReadsIt(text));
    // The common forms take the integer reading.
    for (const std::string text : {"7:5", "7:05.5", "123:45.678901", "0:0"})
        EXPECT_NE(degreeMinuteNanodegrees(text), notDegreeMinutes) << text;
    // notDegreeMinutes does not mean that the text is wrong, only that the integer reading leaves
    // it alone: no colon, nothing after the colon or point, more than three digits of degrees or
    // two of minutes, or more than six decimals. These texts are also in forms above, where
    // placeOf must still agree with the number reader.
    for (const std::string text : {"7", "7.5", "7:", "7:5.", "1:2:3", "1234:5", "7:123", "7:5.1234567"})
        EXPECT_EQ(degreeMinuteNanodegrees(text), notDegreeMinutes) << text;
}

// Every degree and minute of the range with fractions at both ends and between.
TEST(quilomapCoordinates, EveryDegreeAndMinute)
{
    std::mt19937 random(180);
    for (int degrees = 0; degrees <= 180; ++degrees) {
        // Runs to 99, past the 59 of ordinary notation, because two digits of minutes can hold
        // that much and placeOf has to agree with the number reader there as well.
        for (int minutes = 0; minutes < 100; ++minutes) {
            const std::string dm = std::to_string(degrees) + ":" + std::to_string(minutes);
            std::string sixth = std::to_string(random() % 1000000);
            sixth.insert(0, 6 - sixth.size(), '0');
            // Seven fractions for each degree and minute, 181 * 100 * 7 = 126,700 texts in all.
            // The last one is random and padded to six digits.
            for (const std::string& fraction :
                 std::vector<std::string>{"", ".0", ".5", ".000001", ".999999", ".333333", "." + sixth})
                ASSERT_TRUE(readAsTheNumberReaderReadsIt(dm + fraction));
        }
    }
}

// Random texts of the number reader's characters, most of them numbers.
TEST(quilomapCoordinates, RandomTexts)
{
    std::mt19937_64 random(14);
    // Forty digits, one colon and two points, so a random text is mostly digits with a separator
    // now and then. Repeating the digits is what sets these odds.
    const std::string characters = "0123456789012345678901234567890123456789:..";
    for (int i = 0; i < 1000000; ++i) {
        std::string text;
        // Lengths from 0 to 13, so the empty text comes up as well.
        for (auto size = random() % 14; size > 0; --size)
            text += characters[random() % characters.size()];
        ASSERT_TRUE(readAsTheNumberReaderReadsIt(text));
    }
}

// ---- elevations

struct ElevationCase {
    const char* text;
    // Empty where the text gives no elevation. The writers then leave the number out, while the
    // record's text is kept.
    std::optional<std::int64_t> millimetres;
};

TEST(quilomapElevation, MetresFromTheText)
{
    // The unit may be missing, in either case and with or without a space, and blanks around the
    // text are ignored. 57 ft is 17373.6 mm and rounds to 17374. Forms that a general number
    // parser would accept, such as 1e3, nan and inf, are refused, and so is any text left over
    // after the unit.
    const std::vector<ElevationCase> cases{
        {"17 m", 17000},
        {"17m", 17000},
        {"17", 17000},
        {" 17.5 M ", 17500},
        {"-430 m", -430000},
        {"+12 m", 12000},
        {".5 m", 500},
        {"3. m", 3000},
        {"100 ft", 30480},
        {"100ft", 30480},
        {"57 FT", 17374},
        {"100 feet", 30480},
        {"1234567890123", 1234567890123000},
        {"", std::nullopt},
        {"m", std::nullopt},
        {"hilltop", std::nullopt},
        {"17 km", std::nullopt},
        {"1e3 m", std::nullopt},
        {"nan", std::nullopt},
        {"inf m", std::nullopt},
        {"- 5 m", std::nullopt},
        {"5 m above", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elevationOf(c.text), c.millimetres) << '"' << c.text << '"';
}

// ---- the command line

struct OptionsCase {
    const char* name;
    std::vector<std::string> args;
    // For a case with an error only this message is compared, so such rows leave the later members
    // at their defaults.
    std::string error;  // empty: good
    Format format = Format::gpx;
    std::vector<std::string> files{};
    // Empty means standard output, which is the result both without -o and with "-o -".
    std::optional<std::string> output{};
};

TEST(quilomapOptions, CommandLines)
{
    // The rows fix an order of choice: -f first, then the ending of the output name in either
    // case, then GPX. Options may follow files, as in {"a", "-f"}, until "--" makes the rest file
    // names. An unknown long option is named without its value.
    const std::vector<OptionsCase> cases{
        {"one file, GPX", {"a.pdb"}, "", Format::gpx, {"a.pdb"}},
        {"-f kml", {"-f", "kml", "a.pdb"}, "", Format::kml, {"a.pdb"}},
        {"joined -f", {"-fgeojson", "a.pdb"}, "", Format::geojson, {"a.pdb"}},
        {"--format=", {"--format=kml", "a.pdb"}, "", Format::kml, {"a.pdb"}},
        {"--format VALUE", {"--format", "geojson", "a", "b"}, "", Format::geojson, {"a", "b"}},
        {"-o .kml decides", {"-o", "map.kml", "a"}, "", Format::kml, {"a"}, "map.kml"},
        {"-o .json", {"--output", "map.json", "a"}, "", Format::geojson, {"a"}, "map.json"},
        {"-o .GeoJSON", {"--output=dir/map.GeoJSON", "a"}, "", Format::geojson, {"a"}, "dir/map.GeoJSON"},
        {"-o of another name", {"-o", "map.txt", "a"}, "", Format::gpx, {"a"}, "map.txt"},
        {"-o - is standard output", {"-f", "kml", "-o", "-", "a"}, "", Format::kml, {"a"}},
        {"-f wins over -o", {"-o", "map.kml", "-f", "gpx", "a"}, "", Format::gpx, {"a"}, "map.kml"},
        {"- is standard input", {"-", "a"}, "", Format::gpx, {"-", "a"}},
        {"-- ends the options", {"--", "-f", "-o"}, "", Format::gpx, {"-f", "-o"}},
        {"unknown option", {"-x", "a"}, "unknown option '-x'"},
        {"unknown long option", {"--formats=kml", "a"}, "unknown option '--formats'"},
        {"missing format", {"a", "-f"}, "option '-f' needs an argument"},
        {"missing output", {"a", "--output"}, "option '--output' needs an argument"},
        {"empty output", {"-o", "", "a"}, "option '-o' needs a file name"},
        {"unknown format", {"-f", "shp", "a"}, "unknown format 'shp': gpx, kml or geojson"},
        {"no file", {"-f", "kml"}, "no input file"},
    };
    for (const auto& c : cases) {
        const ParsedOptions p = parseOptions(c.args);
        EXPECT_EQ(p.error, c.error) << c.name;
        // After an error the options are not looked at, so nothing here depends on what
        // parseOptions leaves in them.
        if (!c.error.empty())
            continue;
        // The format comes from formatFor and not from a field of the options, because it may
        // depend on the output name as well as on -f.
        EXPECT_EQ(formatFor(p.options), c.format) << c.name;
        EXPECT_EQ(p.options.output, c.output) << c.name;
        EXPECT_EQ(p.options.files, c.files) << c.name;
    }
}

}  // namespace
