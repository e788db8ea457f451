#include "reader.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using testutil::byName;

struct NumberCase {
    const char* name;
    std::string input;
    double value;
    bool valid;
    char invalid;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.name; }

class NumberReader : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReader, Reads)
{
    const auto& c = GetParam();
    const Number n = parse(c.input);
    EXPECT_NEAR(n.value, c.value, 1e-9);
    EXPECT_EQ(n.valid, c.valid);
    if (!c.valid) {
        EXPECT_EQ(n.invalid, c.invalid);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReader,
    ::testing::Values(NumberCase{"empty", "", 0, true, 0}, NumberCase{"integer", "38", 38, true, 0},
                      NumberCase{"trailing dot", "38.", 38, true, 0}, NumberCase{"leading dot", ".5", 0.5, true, 0},
                      NumberCase{"decimal", "38.5", 38.5, true, 0}, NumberCase{"minutes", "38:30", 38.5, true, 0},
                      NumberCase{"seconds", "38:7:30", 38.125, true, 0},
                      NumberCase{"minutes with fraction", "38:7.38", 38 + 7.38 / 60, true, 0},
                      NumberCase{"sign rejected", "-38.5", -200, false, '-'},
                      NumberCase{"leftmost invalid in integer part", "3a8b", -200, false, 'a'},
                      NumberCase{"rightmost invalid in fraction", "38.1x2y", -200, false, 'y'},
                      NumberCase{"second dot", "38.1.2", -200, false, '.'},
                      NumberCase{"colon in fraction", "38.1:2", -200, false, ':'},
                      NumberCase{"invalid after colon keeps degrees", "38:x", 38 - 200.0 / 60, false, 'x'},
                      NumberCase{"high byte", "3\xe9", -200, false, '\xe9'}),
    byName);

struct ConvertCase {
    const char* name;
    std::string input;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const ConvertCase& c) { return os << c.name; }

class Convert2DM : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Convert2DM, Rewrites) { EXPECT_EQ(convert2DM(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Convert2DM,
    ::testing::Values(ConvertCase{"half degree", "38.5", "38:30.0"}, ConvertCase{"short minutes", "38.123", "38:7.38"},
                      ConvertCase{"three digit degrees", "122.4194", "122:25.164"},
                      ConvertCase{"zero", "0", "0:0.0"}, ConvertCase{"empty", "", "0:0.0"},
                      ConvertCase{"already converted", "38:07.38", "38:7.38"},
                      ConvertCase{"white house latitude", "38.8977", "38:53.862"},
                      ConvertCase{"white house longitude", "77.0365", "77:2.19"},
                      ConvertCase{"minutes round up to sixty", "38.999999999", "38:60.0"},
                      ConvertCase{"cut to 13 before trimming", "1234.5", "1234:30.0"},
                      ConvertCase{"trimming runs into whole digits", "1000000000000", "1"}),
    byName);

TEST(MoveField, CopiesCutsAndZeroFills)
{
    std::array<char, 18> field;
    field.fill('#');
    const std::string line = "A name longer than seventeen,rest";
    const auto next = moveField(line, 0, field, maxName);
    ASSERT_TRUE(next);
    EXPECT_EQ(line.substr(*next), "rest");
    EXPECT_EQ(std::string(field.data()), "A name longer tha");
    EXPECT_EQ(field[17], '\0');

    EXPECT_FALSE(moveField(line, *next, field, maxName));
    const auto empty = moveField(",x", 0, field, maxName);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, 1u);
    EXPECT_EQ(field, (std::array<char, 18>{}));
}

TEST(ReadDls, ChecksRangeAndFirstCharacter)
{
    EXPECT_EQ(readDls("0"), 0);
    EXPECT_EQ(readDls("6\n"), 6);
    EXPECT_EQ(readDls("06"), 6);
    EXPECT_EQ(readDls("4,extra"), 4);
    for (const char* bad : {"7", "-1", " 5", "", "\n", "99999999999999999999", "x"})
        EXPECT_FALSE(readDls(bad)) << bad;
}

// A whole line through the reader: its reports, and the record when it was kept.
struct LineCase {
    const char* name;
    std::string line;
    bool decP;
    std::string reports;
    std::vector<std::string> fields;  // name, lat, lon, elev, gmt of the kept record; empty if dropped
    std::array<int, 4> flags{};        // latns, lonew, gmtew, dls
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class ReaderLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReaderLine, ReportsAndStores)
{
    const auto& c = GetParam();
    std::ostringstream out;
    Reader r(out);
    r.decP = c.decP;
    storeLine(r, c.line);
    EXPECT_EQ(out.str(), c.reports);
    EXPECT_EQ(r.parseError, !c.reports.empty());
    if (c.fields.empty()) {
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.numberRecords, 3u);
        return;
    }
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.numberRecords, 4u);
    const auto& rec = r.records[0];
    EXPECT_EQ(std::string(pdb::fieldText(rec.name)), c.fields[0]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.lat)), c.fields[1]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.lon)), c.fields[2]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.elev)), c.fields[3]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.gmt)), c.fields[4]);
    if (c.reports.empty()) {
        EXPECT_EQ((std::array<int, 4>{rec.latns, rec.lonew, rec.gmtew, rec.dls}), c.flags);
    }
}

const std::string E = "Error in location: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderLine,
    ::testing::Values(
        LineCase{"example converted", "Home,38.8977,N,77.0365,W,17 m,5,W,4\n", true, "",
                 {"Home", "38:53.862", "77:2.19", "17 m", "5"}, {1, 0, 0, 4}},
        LineCase{"example unconverted", "Home,38.8977,N,77.0365,W,17 m,5,W,4\n", false, "",
                 {"Home", "38.8977", "77.0365", "17 m", "5"}, {1, 0, 0, 4}},
        LineCase{"lower case letters", "Home,38.5,n,77.25,e,10 m,5,w,0\n", true, "",
                 {"Home", "38:30.0", "77:15.0", "10 m", "5"}, {1, 1, 0, 0}},
        LineCase{"south and east", "Tip,33.9,S,151.2,E,,10,E,2", false, "", {"Tip", "33.9", "151.2", "", "10"}, {0, 1, 1, 2}},
        LineCase{"long fields cut", "A name of twenty chars,38.12345678901234,N,1,E,an elevation text,12:30x,E,0\n", false, "",
                 {"A name of twenty ", "38.1234567890", "1", "an elevation ", "12:30"}, {1, 1, 1, 0}},
        LineCase{"cut latitude passes", "X,38.12345678901x,N,1,E,,0,E,0", true, "", {"X", "38:7.407407", "1:0.0", "", "0"}, {1, 1, 1, 0}},
        LineCase{"dls 06 stores 6", "X,1,N,1,E,,0,E,06", false, "", {"X", "1", "1", "", "0"}, {1, 1, 1, 6}},
        LineCase{"dls ignores the rest", "X,1,N,1,E,,0,E,4,extra", false, "", {"X", "1", "1", "", "0"}, {1, 1, 1, 4}},
        LineCase{"empty coordinates converted", "X,,N,,E,,0,E,0", true, "", {"X", "0:0.0", "0:0.0", "", "0"}, {1, 1, 1, 0}},
        LineCase{"empty coordinates unconverted", "X,,N,,E,,0,E,0", false, "", {"X", "", "", "", "0"}, {1, 1, 1, 0}},
        LineCase{"word as hemisphere", "Home,38.5,North,77.25,E,10 m,5,W,0\n", true,
                 E + "Home,38.5,North,77.25,E,10 m,5,W,0 at character r\n" + E +
                     "Home,38.5,North,77.25,E,10 m,5,W,0 at character 7\n" + E +
                     "Home,38.5,North,77.25,E,10 m,5,W,0 at character E\n" + E +
                     "Home,38.5,North,77.25,E,10 m,5,W,0 at character 1\n" + E +
                     "Home,38.5,North,77.25,E,10 m,5,W,0 at character  \n",
                 {"Home", "38:30.0", "rth", ".25", "E"}},
        LineCase{"sign with conversion", "Home,-38.5,N,77,W,1 m,5,W,4", true, E + "Home,-38.5,N,77,W,1 m,5,W,4 at character -\n",
                 {"Home", "-38.5", "77:0.0", "1 m", "5"}},
        LineCase{"sign without conversion", "Home,-38.5,N,77,W,1 m,5,W,4", false, "", {"Home", "-38.5", "77", "1 m", "5"}, {1, 0, 0, 4}},
        LineCase{"fraction read from the right", "Home,38.1x2y,N,77,W,1 m,5,W,4", true,
                 E + "Home,38.1x2y,N,77,W,1 m,5,W,4 at character y\n", {"Home", "38.1x2y", "77:0.0", "1 m", "5"}},
        LineCase{"gmt cut then checked", "Home,1,N,1,W,1 m,5.5abc,W,4", false, E + "Home,1,N,1,W,1 m,5.5abc,W,4 at character b\n",
                 {"Home", "1", "1", "1 m", "5.5ab"}},
        LineCase{"dls out of range", "X,1,N,1,E,,0,E,7", false, E + "X,1,N,1,E,,0,E,7 at character 7\n", {"X", "1", "1", "", "0"}},
        LineCase{"dls with sign", "X,1,N,1,E,,0,E,-1", false, E + "X,1,N,1,E,,0,E,-1 at character -\n", {"X", "1", "1", "", "0"}},
        LineCase{"dls with blank", "X,1,N,1,E,,0,E, 5", false, E + "X,1,N,1,E,,0,E, 5 at character  \n", {"X", "1", "1", "", "0"}},
        LineCase{"dls missing at end of input", "Home,38.5,N,77.0,W,17 m,5,W", false,
                 E + "Home,38.5,N,77.0,W,17 m,5,W at character " + std::string(1, '\0') + "\n",
                 {"Home", "38.5", "77.0", "17 m", "5"}},
        LineCase{"blank line", "\n", true, E + " -- not enough fields.\n", {}},
        LineCase{"ends at hemisphere", "Work,38.5,N", true, E + "Work,38.5,N -- not enough fields.\n", {}},
        LineCase{"reports in field order then dropped", "Home,38.x,Q\n", true,
                 E + "Home,38.x,Q at character x\n" + E + "Home,38.x,Q at character Q\n" + E +
                     "Home,38.x,Q -- not enough fields.\n",
                 {}},
        LineCase{"no gmt comma", "Home,1,N,1,E,1 m,5", false, E + "Home,1,N,1,E,1 m,5 -- not enough fields.\n", {}}),
    byName);

std::vector<std::string> namesAfterReading(const std::string& csv, bool sortP)
{
    std::istringstream in(csv);
    std::ostringstream out;
    Reader r(out);
    r.sortP = sortP;
    r.decP = false;
    EXPECT_TRUE(storeRecords(in, r));
    EXPECT_EQ(out.str(), "");
    std::vector<std::string> names;
    for (const auto& rec : r.records)
        names.emplace_back(pdb::fieldText(rec.name));
    EXPECT_EQ(r.numberRecords, 3 + names.size());
    return names;
}

TEST(StoreRecords, SortsByUnsignedBytesNewestFirst)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(namesAfterReading("b,1,N,1,E,,0,E,0\nB,1,N,1,E,,0,E,0\na,1,N,1,E,,0,E,0\n", true), (V{"B", "a", "b"}));
    EXPECT_EQ(namesAfterReading("b,1,N,1,E,,0,E,0\nB,1,N,1,E,,0,E,0\na,1,N,1,E,,0,E,0\n", false), (V{"b", "B", "a"}));
    EXPECT_EQ(namesAfterReading("ab,1,N,1,E,,0,E,0\n\xe9,1,N,1,E,,0,E,0\na,1,N,1,E,,0,E,0\nz,1,N,1,E,,0,E,0\n", true),
              (V{"a", "ab", "z", "\xe9"}));
    EXPECT_EQ(namesAfterReading("", true), V{});
}

TEST(StoreRecords, EqualNamesComeOutInReverseInputOrder)
{
    std::istringstream in("Same,1,N,1,E,,0,E,1\nOther,1,N,1,E,,0,E,0\nSame,1,N,1,E,,0,E,2\nSame,1,N,1,E,,0,E,3\n");
    std::ostringstream out;
    Reader r(out);
    ASSERT_TRUE(storeRecords(in, r));
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0].dls, 0);  // "Other"
    EXPECT_EQ(r.records[1].dls, 3);
    EXPECT_EQ(r.records[2].dls, 2);
    EXPECT_EQ(r.records[3].dls, 1);
}

// Many lines in a scrambled order, with repeated names and names that share
// their first 8 or 16 bytes: the records come out ordered by name, equal names
// by falling line number (kept in the latitude field).
TEST(StoreRecords, SortsManyLinesByNameThenNewestFirst)
{
    const std::vector<std::string> names{"Harbour", "Harbour Light", "Harbour Lights", "Harbour Lighthous",
                                         "Harbour Lighthouse", "harbour", "Mill", "Mil", "M", "Old Mill Stream A",
                                         "Old Mill Stream B", "Old Mill StreamA", "\xe9t\xe9", "Zebra"};
    std::string csv;
    const std::size_t lines = 2000;  // past the point where the reader takes room for all
    for (std::size_t i = 0; i < lines; ++i)
        csv += names[(i * 7 + i / 3) % names.size()] + "," + std::to_string(i) + ",N,1,E,,0,E,0\n";
    std::istringstream in(csv);
    std::ostringstream out;
    Reader r(out);
    r.decP = false;
    ASSERT_TRUE(storeRecords(in, r));
    ASSERT_EQ(r.records.size(), lines);
    std::vector<int> seen(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        const int line = std::stoi(std::string(pdb::fieldText(r.records[i].lat)));
        ++seen[line];
        if (i == 0)
            continue;
        const auto previous = pdb::fieldText(r.records[i - 1].name);
        const auto name = pdb::fieldText(r.records[i].name);
        EXPECT_LE(previous, name) << "at " << i;
        if (previous == name) {
            EXPECT_GT(std::stoi(std::string(pdb::fieldText(r.records[i - 1].lat))), line) << "at " << i;
        }
    }
    EXPECT_EQ(seen, std::vector<int>(lines, 1));
}

TEST(StoreRecords, LongLinesAndLineEnds)
{
    const std::string line84 = "Home,38.5,N,77.0,W," + std::string(84 - 25, ' ') + ",5,W,4";
    ASSERT_EQ(line84.size(), 84u);
    {
        std::istringstream in(line84);  // last line without a line end
        std::ostringstream out;
        Reader r(out);
        storeRecords(in, r);
        EXPECT_FALSE(r.parseError) << out.str();
        EXPECT_EQ(r.numberRecords, 4u);
    }
    {
        std::istringstream in(line84 + "\r\n");  // the line end becomes a second, empty line
        std::ostringstream out;
        Reader r(out);
        storeRecords(in, r);
        EXPECT_EQ(out.str(), "Error in location:  -- not enough fields.\n");
        EXPECT_EQ(r.numberRecords, 4u);
    }
}

// ---- Character sets: UTF-8 lines reach the record in the handheld's set.

struct CharsetCase {
    const char* name;
    std::string input;               // the whole file
    std::vector<std::string> names;  // of the kept records, in input order
    std::string reports = "";
    bool failed = false;             // an error, not only a warning, was reported
};

std::ostream& operator<<(std::ostream& os, const CharsetCase& c) { return os << c.name; }

class ReaderCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ReaderCharset, StoresHandheldBytes)
{
    const auto& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    Reader r(out);
    r.sortP = false;
    ASSERT_TRUE(storeRecords(in, r));
    EXPECT_TRUE(testutil::sameBytes(c.reports, out.str()));
    EXPECT_EQ(r.parseError, c.failed);
    std::vector<std::string> names;
    for (const auto& rec : r.records)
        names.emplace_back(pdb::fieldText(rec.name));
    ASSERT_EQ(names.size(), c.names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(testutil::sameBytes(c.names[i], names[i])) << "record " << i;
}

const std::string rest = ",47.3769,N,8.5417,E,408 m,1,E,0";
const std::string W = "Warning in location: ";
const std::string lacks = " -- characters the handheld cannot show were stored as '?'.\n";
// 17 accented letters, 34 bytes in UTF-8.
const std::string accented17 = "\xc3\x80\xc3\x81\xc3\x82\xc3\x83\xc3\x84\xc3\x85\xc3\x86\xc3\x87\xc3\x88"
                               "\xc3\x89\xc3\x8a\xc3\x8b\xc3\x8c\xc3\x8d\xc3\x8e\xc3\x8f\xc3\x90";
// 84 characters, 85 bytes: the last character, an 'é' after the DLS digit, spans bytes 84 and 85.
const std::string accented84 = "Home,38.5,N,77.0,W," + std::string(58, ' ') + ",5,W,4\xc3\xa9";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderCharset,
    ::testing::Values(
        CharsetCase{"ascii unchanged", "Zurich" + rest + "\nO'Hare?" + rest + "\n", {"Zurich", "O'Hare?"}},
        CharsetCase{"latin accents",
                    "Z\xc3\xbcrich" + rest + "\nCaf\xc3\xa9" + rest + "\n\xc3\x91" "and\xc3\xba" + rest + "\n\xc3\x98resund" +
                        rest + "\n",
                    {"Z\xfcrich", "Caf\xe9", "\xd1" "and\xfa", "\xd8resund"}},
        CharsetCase{"euro sign and typographic quotes",
                    "5 \xe2\x82\xac \xe2\x80\x9c" "Bar\xe2\x80\x9d \xe2\x80\x98x\xe2\x80\x99" + rest +
                        "\nA\xe2\x80\x93" "B\xe2\x80\x94" "C\xe2\x80\xa6\xc5\x93\xc5\xb8" + rest + "\n",
                    {"5 \x80 \x93" "Bar\x94 \x91x\x92", "A\x96" "B\x97" "C\x85\x9c\x9f"}},
        CharsetCase{"characters outside the set become '?'",
                    "\xe6\x9d\xb1\xe4\xba\xac" + rest + "\n\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1" + rest +
                        "\nOK?" + rest + "\n",
                    {"??", "??????", "OK?"},
                    W + "\xe6\x9d\xb1\xe4\xba\xac" + rest + lacks + W +
                        "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1" + rest + lacks},
        CharsetCase{"c1 control and a question mark of the file",
                    "Wh\xc2\x85o? " + rest + "\n",
                    {"Wh?o? "},
                    W + "Wh\xc2\x85o? " + rest + lacks},
        CharsetCase{"warning then error, both show the line as it stands",
                    "\xe6\x9d\xb1,38.x,N,1,E,,0,E,0\n",
                    {"?"},
                    W + "\xe6\x9d\xb1,38.x,N,1,E,,0,E,0" + lacks + E + "\xe6\x9d\xb1,38.x,N,1,E,,0,E,0 at character x\n",
                    true},
        CharsetCase{"17 accented characters kept whole", accented17 + rest + "\n",
                    {"\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0"}},
        CharsetCase{"18 accented characters cut to 17", accented17 + "\xc3\x91" + rest + "\n",
                    {"\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0"}},
        CharsetCase{"not utf-8 kept as bytes", "Z\xfcrich" + rest + "\n\xc3\xa9t\xe9" + rest + "\n",
                    {"Z\xfcrich", "\xc3\xa9t\xe9"}},
        CharsetCase{"overlong and surrogate forms are not utf-8", "\xc0\xaf" + rest + "\n\xed\xa0\x80" + rest + "\n",
                    {"\xc0\xaf", "\xed\xa0\x80"}},
        CharsetCase{"byte-order mark and crlf", "\xef\xbb\xbfZ\xc3\xbcrich" + rest + "\r\nCaf\xc3\xa9" + rest + "\r\n",
                    {"Z\xfcrich", "Caf\xe9"}},
        CharsetCase{"byte-order mark before ascii", "\xef\xbb\xbfHome" + rest + "\r\n", {"Home"}},
        CharsetCase{"byte-order mark only at the start", "Home" + rest + "\n\xef\xbb\xbfHome" + rest + "\n",
                    {"Home", "?Home"}, W + "\xef\xbb\xbfHome" + rest + lacks},
        CharsetCase{"84 characters of utf-8 are one line", accented84, {"Home"}},
        CharsetCase{"84 characters of utf-8 then a line end", accented84 + "\n", {"Home"},
                    E + " -- not enough fields.\n", true},
        CharsetCase{"a longer utf-8 line is cut at 84 characters", "\xc3\xa9" + std::string(83, 'x') + "\xc3\xa9,1\n",
                    {},
                    E + "\xc3\xa9" + std::string(83, 'x') + " -- not enough fields.\n" + E +
                        "\xc3\xa9,1 -- not enough fields.\n",
                    true}),
    byName);

}  // namespace
