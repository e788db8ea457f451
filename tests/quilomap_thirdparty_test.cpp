// quilomap's maps read by other software: gpsbabel reads each format back
// with the same names and positions, and Python's json module reads GeoJSON
// as strict, valid UTF-8 JSON. A missing tool skips these tests, or fails
// them when QUILO_REQUIRE_THIRD_PARTY=1.
#include "charset.h"
#include "maprecords.h"
#include "testutil.h"

#include <cmath>
#include <random>
#include <sstream>

namespace {

using maprecords::Fields;
using testutil::run;
using testutil::TempDir;

// A place, and what a reader should give back for it.
struct Expected {
    Fields fields;
    std::string name;  // UTF-8
    double lat;
    double lon;
    std::string ele;  // as gpsbabel's unicsv writes it; empty for none
};

const std::vector<Expected> places{
    {{"Caf\xe9 & <Bar>", "48:51.25", 'N', "2:19.97", 'E', "35 m", "1", 'E', 2},
     "Caf\xc3\xa9 & <Bar>",
     48.854167,
     2.332833,
     "35.0"},
    {{"Say \"hi\" 'x'", "0:30", 'S', "180", 'E', "hilltop", "12:30", 'E', 6}, "Say \"hi\" 'x'", -0.5, -180, ""},
    {{"Cape Horn", "55:58.8", 'S', "67:16.2", 'W', "", "3", 'W', 0}, "Cape Horn", -55.98, -67.27, ""},
    {{"Old Mill", "38.8977", 'N', "77.0365", 'W', "57 ft", "5", 'W', 4}, "Old Mill", 38.8977, -77.0365, "17.4"},
    {{"\x80 \x93Z\xfcrich\x94", "47:22.614", 'N', "8:32.502", 'E', "408 m", "1", 'E', 5},
     "\xe2\x82\xac \xe2\x80\x9cZ\xc3\xbcrich\xe2\x80\x9d",
     47.3769,
     8.5417,
     "408.0"},
    {{"Dead Sea", "31:33.54", 'N', "35:28.392", 'E', "-430 m", "2", 'E', 1}, "Dead Sea", 31.559, 35.4732, "-430.0"},
    {{"Null Island", "0", 'N', "0", 'W', "0 m", "0", 'E', 3}, "Null Island", 0, 0, "0.0"},
};

std::string database()
{
    std::vector<Fields> fields;
    for (const Expected& e : places)
        fields.push_back(e.fields);
    return maprecords::database(fields);
}

// The fields of a line of gpsbabel's unicsv: comma-separated, a field in
// double quotes where it needs them, a quote inside doubled.
std::vector<std::string> csvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

class GpsbabelReadsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        gpsbabel_ = testutil::findInPath("gpsbabel");
        testutil::requireTool(!gpsbabel_.empty(), "gpsbabel", "gpsbabel");
    }
    std::string gpsbabel_;
};

TEST_P(GpsbabelReadsTest, SameNamesAndPositions)
{
    const std::string format = GetParam();
    TempDir dir;
    dir.write("places.pdb", database());
    const auto map = run(QUILOMAP_BIN, {"-o", "map." + format, "places.pdb"}, dir.path());
    ASSERT_EQ(map.status, 0) << map.err;
    const auto babel =
        run(gpsbabel_, {"-i", format, "-f", "map." + format, "-o", "unicsv", "-F", "back.csv"}, dir.path());
    ASSERT_EQ(babel.status, 0) << babel.err;
    EXPECT_EQ(babel.err, "");

    std::istringstream lines(dir.read("back.csv"));
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = csvFields(line);
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t lat = column("Latitude"), lon = column("Longitude"), name = column("Name"),
                      ele = column("Altitude");
    ASSERT_LT(name, header.size()) << line;
    std::size_t i = 0;
    for (; std::getline(lines, line); ++i) {
        ASSERT_LT(i, places.size()) << line;
        const std::vector<std::string> f = csvFields(line);
        ASSERT_EQ(f.size(), header.size()) << line;
        const Expected& e = places[i];
        EXPECT_EQ(f[name], e.name);
        EXPECT_NEAR(std::stod(f[lat]), e.lat, 1e-6) << e.name;
        EXPECT_NEAR(std::stod(f[lon]), e.lon, 1e-6) << e.name;
        // gpsbabel takes no elevation from GeoJSON.
        if (format != "geojson" && ele < f.size()) {
            EXPECT_EQ(f[ele], e.ele) << e.name;
        }
    }
    EXPECT_EQ(i, places.size());
}

std::string formatName(const ::testing::TestParamInfo<const char*>& format) { return format.param; }

INSTANTIATE_TEST_SUITE_P(quilomap, GpsbabelReadsTest, ::testing::Values("gpx", "kml", "geojson"), formatName);

// Python's json module, strict: no NaN or Infinity, valid UTF-8, the
// structure RFC 7946 gives, each name as it should come back, printed
// escaped so that the comparison sees every byte.
const std::string checkScript = R"(
import json, sys
def refuse(name):
    raise ValueError("not JSON: " + name)
text = open(sys.argv[1], encoding="utf-8", errors="strict").read()
doc = json.loads(text, parse_constant=refuse)
assert doc["type"] == "FeatureCollection", doc["type"]
for f in doc["features"]:
    assert f["type"] == "Feature"
    g = f["geometry"]
    assert g["type"] == "Point"
    c = g["coordinates"]
    assert len(c) in (2, 3) and all(type(v) in (int, float) for v in c), c
    assert -180 <= c[0] < 180 and -90 <= c[1] <= 90, c
    p = f["properties"]
    assert p["gmtDirection"] in ("E", "W") and p["dls"] in range(7), p
    assert type(p["gmtOffset"]) is str and type(p["elevation"]) is str, p
    print(json.dumps(p["name"]))
)";

class PythonJsonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        python_ = testutil::findInPath("python3");
        testutil::requireTool(!python_.empty(), "python3", "python3");
    }
    std::string python_;
};

using quilomapPythonJson = PythonJsonTest;

// Names of every byte the handheld may hold; each comes back as its UTF-8
// text, control bytes and all, and no name breaks the file.
TEST_F(quilomapPythonJson, EveryNameReadsBack)
{
    std::mt19937 random(1);
    std::vector<Fields> fields;
    std::vector<std::string> names;
    for (const Expected& e : places) {
        fields.push_back(e.fields);
        names.push_back(e.name);
    }
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        std::string utf8;
        for (std::size_t k = 0, size = random() % 18; k < size; ++k) {
            const auto b = static_cast<unsigned char>(1 + random() % 255);
            name += static_cast<char>(b);
            std::array<char, 4> room{};
            utf8.append(room.data(), charset::toUtf8(b, room.data()));
        }
        fields.push_back({name, "1", 'S', "179:59.99", 'W', name.substr(0, 13), name.substr(0, 5), 'W', i % 7});
        names.push_back(utf8);
    }
    TempDir dir;
    dir.write("places.pdb", maprecords::database(fields));
    const auto map = run(QUILOMAP_BIN, {"-o", "map.geojson", "places.pdb"}, dir.path());
    ASSERT_EQ(map.status, 0) << map.err;
    dir.write("check.py", checkScript);
    const auto check = run(python_, {"check.py", "map.geojson"}, dir.path());
    ASSERT_EQ(check.status, 0) << check.err;

    // Each name, as json.dumps escapes it (ASCII, \u for the rest), against
    // the same escaping of the expected UTF-8, made by python too.
    std::string expected;
    for (const std::string& n : names) {
        std::string line = "\"";
        for (const char c : n) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            line += hex;
        }
        expected += "print(json.dumps(b\"" + line.substr(1) + "\".decode('utf-8')))\n";
    }
    dir.write("expected.py", "import json\n" + expected);
    const auto want = run(python_, {"expected.py"}, dir.path());
    ASSERT_EQ(want.status, 0) << want.err;
    EXPECT_TRUE(testutil::sameBytes(want.out, check.out));
}

}  // namespace
