// quiloway reads the same waypoints from GPX laid out in any way XML allows,
// and finds what expat finds in generated GPX of many layouts.
#include "csv_check.h"
#include "gpx/scanner.h"
#include "gpx_reference.h"
#include "testutil.h"

#include <random>
#include <sstream>

namespace {

// What one run of the scanner left behind: both streams as text and the counts it returned, so
// that runs with different block sizes can be compared as a whole.
struct Scan {
    std::string csv;
    std::string err;
    ScanResult result;
};

Scan scan(const std::string& gpx, std::size_t blockSize)
{
    std::istringstream in(gpx);
    std::ostringstream csv, err;
    Scan s;
    // The text 0,W,0 is the end of each CSV line, after the elevation; the reference reader is
    // given the same, or no line would match.
    s.result = scanWaypoints(in, csv, "0,W,0", err, blockSize);
    s.csv = csv.str();
    s.err = err.str();
    return s;
}

// A size of 1 puts a block end after every byte, 5 and 64 cut inside tags and text at changing
// places, and 1 << 18 (262144) takes each of these small files whole.
const std::vector<std::size_t> blockSizes{1, 5, 64, 1 << 18};

// ---- one set of waypoints, many layouts

struct LayoutCase {
    const char* name;
    std::string gpx;
};

// Googletest would otherwise print the bytes of the struct when a case fails.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The sign of a coordinate becomes a letter: -63.5725 gives 63.5725,W and a longitude of 0 gives
// E. The description wins over the name, so LIGHT does not appear. A waypoint without ele has an
// empty elevation field, while an empty ele still gives the unit, " m".
const std::string expected =
    "Harbour Light,44.6412,N,63.5725,W,12 m,0,W,0\n"
    "Fish & Chips,51.4816,N,0.0076,W,,0,W,0\n"
    "Caf\xc3\xa9 du Port,10.5,S,0,E, m,0,W,0\n";

// Each layout must give the same lines at each block size, with no message, and quilopack's own
// check must find nothing wrong in them.
TEST_P(LayoutTest, SameCsv)
{
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const Scan s = scan(GetParam().gpx, blockSize);
        EXPECT_EQ(s.csv, expected);
        EXPECT_EQ(s.err, "");
        EXPECT_TRUE(s.result.ok());
        EXPECT_EQ(quilopackErrors(s.csv), "");
    }
    // Checks the case itself: expat must find the layout well-formed and read the same waypoints
    // from it. The reference does not depend on the block size, so once is enough.
    const ReferenceResult reference = referenceWaypoints(GetParam().gpx, "0,W,0");
    EXPECT_TRUE(reference.wellFormed);
    EXPECT_EQ(reference.csv, expected);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the text just put in. Otherwise replacing "\n" by "\r\n" would find
    // its own line end again and never finish. An empty search text would never finish either.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The layouts are made from this text by replacing exact pieces of it. When a piece is edited
// here, the replacements that look for it must follow, or they match nothing and their cases
// quietly test this plain layout again.
const std::string perLine =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"desktop\">\n"
    "<wpt lat=\"44.6412\" lon=\"-63.5725\">\n"
    "  <ele>12</ele>\n"
    "  <name>LIGHT</name>\n"
    "  <desc>Harbour Light</desc>\n"
    "</wpt>\n"
    "<wpt lat=\"51.4816\" lon=\"-0.0076\">\n"
    "  <name>Fish &amp; Chips</name>\n"
    "</wpt>\n"
    "<wpt lat=\"-10.5\" lon=\"0\">\n"
    "  <ele></ele>\n"
    "  <desc>Caf&#233; du Port</desc>\n"
    "</wpt>\n"
    "</gpx>\n";

// The children's line ends go together with their indent first; the second step then joins the
// remaining tags. The line end after </gpx> has no tag behind it and stays, which is why the next
// case cuts off the last character.
const std::string oneLine = replaceAll(replaceAll(perLine, "\n  ", ""), ">\n<", "><");

// Several cases add text that looks like a waypoint, or a desc, name or ele inside link or
// extensions, and none of it may reach the CSV. In the CDATA case the description has a blank on
// each side of a comment; the two meet when the comment goes and must come out as one. In the
// self-closing case an empty desc comes ahead of the filled one and must not take its place.
INSTANTIATE_TEST_SUITE_P(
    quiloway, LayoutTest,
    ::testing::Values(
        LayoutCase{"one element per line", perLine}, LayoutCase{"one line as handhelds write", oneLine},
        LayoutCase{"one line without a line end", oneLine.substr(0, oneLine.size() - 1)},
        LayoutCase{"attributes on their own lines",
                   replaceAll(replaceAll(perLine, "<wpt lat=", "<wpt\n    lat="), "\" lon=", "\"\n    lon =\t")},
        LayoutCase{"single quotes and lon first",
                   replaceAll(replaceAll(replaceAll(perLine, "lat=\"44.6412\" lon=\"-63.5725\"",
                                                    "lon='-63.5725' lat='44.6412'"),
                                         "lat=\"51.4816\" lon=\"-0.0076\"", "lon='-0.0076' lat='51.4816'"),
                              "lat=\"-10.5\" lon=\"0\"", "lon='0' lat='-10.5'")},
        LayoutCase{"other attributes around", replaceAll(perLine, "<wpt lat=", "<wpt xml:id=\"a\" lat=")},
        LayoutCase{"prefixed names",
                   replaceAll(replaceAll(replaceAll(replaceAll(perLine, "<gpx ",
                                                               "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" "),
                                                    "</gpx>", "</g:gpx>"),
                                         "<wpt", "<g:wpt"),
                              "</wpt>", "</g:wpt>")},
        LayoutCase{"comments and cdata holding waypoint-like text",
                   replaceAll(replaceAll(perLine, "<wpt lat=\"51",
                                         "<!-- <wpt lat=\"1\" lon=\"2\"><desc>Old</desc></wpt> -->\n"
                                         "<extensions><![CDATA[<wpt lat=\"3\" lon=\"4\"> --> </wpt>]]></extensions>\n"
                                         "<?app <wpt lat=\"5\" lon=\"6\"> ?>\n<wpt lat=\"51"),
                              "<desc>Harbour Light</desc>", "<desc><![CDATA[Harbour]]> <!-- x --> Light</desc>")},
        LayoutCase{"nested desc, name and ele that are not the waypoint's",
                   replaceAll(replaceAll(perLine, "<name>LIGHT</name>",
                                         "<name>LIGHT</name><link href=\"x\"><desc>Link</desc><name>L</name></link>"
                                         "<extensions><x:ele>99</x:ele><desc>Ext</desc></extensions>"),
                              "<name>Fish", "<link href=\"y\"><text>Site</text><desc>D</desc></link><name>Fish")},
        LayoutCase{"self-closing tags", replaceAll(perLine, "<ele></ele>", "<ele/><desc/><sym/>")},
        LayoutCase{"CR line ends", replaceAll(perLine, "\n", "\r")},
        LayoutCase{"CR LF and a byte-order mark", "\xef\xbb\xbf" + replaceAll(perLine, "\n", "\r\n")},
        LayoutCase{"tabs and spaces everywhere",
                   replaceAll(replaceAll(replaceAll(perLine, "<wpt lat=", "<wpt\tlat\t=\t"), "\">\n", "\"\t>\n"),
                              "</wpt>", "</wpt\t>")},
        LayoutCase{"route and track points around",
                   replaceAll(perLine, "</gpx>",
                              "<rte><rtept lat=\"1\" lon=\"2\"><desc>R</desc></rtept></rte>"
                              "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"/></trkseg></trk></gpx>")}),
    testutil::byName);

// ---- generated GPX against expat

// Writes random waypoints in a random layout: white space of every kind, both
// quotes, attributes in any order among others, prefixes, comments, CDATA,
// processing instructions, entities and character references, nested children,
// self-closing tags and text that a CSV field cannot carry as it stands.
class Generator {
public:
    // A seed gives the same file each time within one build, so the seed in a failure message is
    // enough to repeat it. Another compiler or standard library may give other files, as the
    // distributions and the order of calls within an expression are up to them.
    explicit Generator(unsigned seed) : rng_(seed) {}

    std::string file()
    {
        std::string gpx;
        // The byte-order mark comes first and the XML declaration directly after it, as XML allows
        // nothing else ahead of the declaration.
        if (chance(5))
            gpx += "\xef\xbb\xbf";
        if (chance(2))
            gpx += "<?xml version=\"1.0\"" + std::string(chance(2) ? " encoding=\"UTF-8\"" : "") + "?>" + space();
        // Chosen once for the file, since the start and end tags of gpx and wpt have to agree.
        const std::string prefix = chance(4) ? "g:" : "";
        gpx += "<" + prefix + "gpx version=\"1.1\" creator=\"gen\"" +
               (prefix.empty() ? "" : " xmlns:g=\"http://www.topografix.com/GPX/1/1\"") + ">" + space();
        // Zero to seven items, so files without a single waypoint occur as well.
        const int n = pick(8);
        for (int i = 0; i < n; ++i)
            gpx += chance(6) ? other() : waypoint(prefix);
        gpx += "</" + prefix + "gpx>" + space();
        // Done last, on the finished text, so that line ends inside tags, comments and CDATA
        // change too.
        return lineEnds(gpx);
    }

private:
    // True once in oneIn calls on average; chance(1) would always be true.
    bool chance(int oneIn) { return pick(oneIn) == 0; }
    // Gives 0 to n - 1, so n must be at least 1, and a list passed by its size must not be empty.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string space()
    {
        // The empty string is listed twice so that no white space at all comes up in a quarter of
        // the calls.
        static const std::vector<std::string> spaces{"", "", "\n", " ", "\n  ", "\t", "\r\n", " \n\t "};
        return spaces[static_cast<std::size_t>(pick(static_cast<int>(spaces.size())))];
    }

    std::string lineEnds(const std::string& gpx)
    {
        // Half the files keep their mixed line ends. Case 0 also turns a CR LF that is already
        // there into CR CR LF, and case 1 first reduces CR LF to LF so that each line end becomes
        // a single CR.
        switch (pick(4)) {
        case 0:
            return replaceAll(gpx, "\n", "\r\n");
        case 1:
            return replaceAll(replaceAll(gpx, "\r\n", "\n"), "\n", "\r");
        default:
            return gpx;
        }
    }

    std::string number()
    {
        static const std::vector<std::string> signs{"", "", "-", "+", " ", " -", "\t"};
        std::string value = signs[static_cast<std::size_t>(pick(static_cast<int>(signs.size())))];
        // Whole parts run from 0 to 179 for latitudes too. The fraction is written without leading
        // zeros, so 5 gives ".5".
        value += std::to_string(pick(180)) + "." + std::to_string(pick(1000000000));
        if (chance(5))
            value += " ";
        if (chance(8))
            value = "";
        // Comes after the value may have been emptied, so the reference, the digit 1, can stand
        // alone as a number. Put before a sign it spoils one: -12.5 becomes 1-12.5.
        if (chance(10))
            value = "&#49;" + value;
        return value;
    }

    std::string text()
    {
        static const std::vector<std::string> pieces{"Harbour",
                                                     "Light",
                                                     " ",
                                                     "  ",
                                                     "\n",
                                                     "\t",
                                                     ",",
                                                     "&amp;",
                                                     "&lt;",
                                                     "&gt;",
                                                     "&quot;",
                                                     "&apos;",
                                                     "&#233;",
                                                     "&#x2192;",
                                                     "&#x1F600;",
                                                     "\xc3\xa9",
                                                     "\xe5\xa1\x94",
                                                     "<![CDATA[a<b]]>",
                                                     "<!-- c -->",
                                                     "<b>x</b>",
                                                     "<?pi x?>",
                                                     "0123456789",
                                                     "&#9;",
                                                     "&#13;",
                                                     "&#127;",
                                                     "]]&gt;",
                                                     "-->",
                                                     "'",
                                                     "\""};
        std::string t;
        // Up to seven pieces follow each other in any order, so white space meets white space, a
        // comment or a reference, and a text can be empty.
        const int n = pick(8);
        for (int i = 0; i < n; ++i)
            t += pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))];
        return t;
    }

    std::string quoted(const std::string& value)
    {
        const char q = chance(3) ? '\'' : '"';
        std::string v = value;
        // Only the quote that encloses the value is replaced. Character references pass through
        // unchanged, so the scanner has to resolve them inside attributes.
        if (q == '\'')
            v = replaceAll(v, "'", "&apos;");
        else
            v = replaceAll(v, "\"", "&quot;");
        return std::string(1, q) + v + q;
    }

    std::string element(const std::string& name)
    {
        const std::string prefix = chance(8) ? "x:" : "";
        if (chance(8))
            return "<" + prefix + name + space() + "/>";
        // The prefix must be the same in both tags. White space may follow the name in a tag, but
        // must not come before it.
        return "<" + prefix + name + (chance(6) ? space() : "") + ">" + text() + "</" + prefix + name + space() + ">";
    }

    std::string waypoint(const std::string& prefix)
    {
        std::vector<std::string> attributes;
        // One waypoint in twelve lacks lat, and as many lack lon, so that the number of skipped
        // waypoints is tested as well. Each attribute is added at most once, because XML forbids a
        // repeated one.
        if (!chance(12))
            attributes.push_back("lat" + space() + "=" + space() + quoted(number()));
        if (!chance(12))
            attributes.push_back("lon=" + quoted(number()));
        // The text only decides between two values, but building it draws random numbers, so
        // removing the call would change the rest of the file for the same seed.
        if (chance(3))
            attributes.push_back("id=" + quoted(text().empty() ? "x" : "y"));
        std::shuffle(attributes.begin(), attributes.end(), rng_);
        std::string w = "<" + prefix + "wpt";
        // XML needs white space ahead of each attribute, so unlike elsewhere it is never left out
        // here.
        for (const auto& a : attributes)
            w += (chance(2) ? " " : "\n\t") + a;
        w += space();
        if (chance(8))
            return w + "/>" + space();
        w += ">" + space();
        // Children are picked again and again from this list, so a waypoint can hold several desc
        // or name elements, or none.
        static const std::vector<std::string> children{"desc", "name", "ele", "sym", "type", "cmt", "time"};
        const int n = pick(6);
        for (int i = 0; i < n; ++i) {
            // Three of five picks are decoys: a desc, name or ele one level too deep, or a start
            // tag inside a comment. The rest are the waypoint's own children.
            switch (pick(5)) {
            case 0:
                w += "<link href=\"h\">" + element("desc") + element("text") + "</link>";
                break;
            case 1:
                w += "<extensions>" + element("name") + element("ele") + "</extensions>";
                break;
            case 2:
                w += "<!-- <wpt lat=\"1\" lon=\"2\"> -->";
                break;
            default:
                w += element(children[static_cast<std::size_t>(pick(static_cast<int>(children.size())))]);
            }
            w += space();
        }
        return w + "</" + prefix + "wpt" + space() + ">" + space();
    }

    // None of these is a waypoint, though some carry coordinates, names or the text of a wpt tag.
    // The random text inside the comment may hold a comment of its own; the "--" this brings makes
    // the file not well-formed.
    std::string other()
    {
        switch (pick(4)) {
        case 0:
            return "<rte><rtept lat=\"1\" lon=\"2\">" + element("desc") + "</rtept></rte>" + space();
        case 1:
            return "<!-- " + text() + " -->" + space();
        case 2:
            return "<metadata>" + element("name") + element("desc") + "</metadata>" + space();
        default:
            return "<?app <wpt lat=\"3\" lon=\"4\"> ?>" + space();
        }
    }

    // Every random choice has to draw from this one generator, or a seed would no longer fix the
    // file.
    std::mt19937 rng_;
};

TEST(quilowayExpat, SameWaypointsAsExpat)
{
    int compared = 0;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        const std::string gpx = Generator(seed).file();
        const ReferenceResult reference = referenceWaypoints(gpx, "0,W,0");
        // Files the reference cannot judge are left out, not counted as failures; the count after
        // the loop keeps this from hiding too much.
        if (!reference.comparable)
            continue;
        ++compared;
        for (const std::size_t blockSize : blockSizes) {
            const Scan s = scan(gpx, blockSize);
            // Stops at the first file that differs and prints it whole, so that 2000 seeds do not
            // fill the output with the same fault.
            ASSERT_EQ(s.csv, reference.csv) << "seed " << seed << ", block size " << blockSize << ":\n" << gpx;
            ASSERT_EQ(s.result.skipped, reference.skipped) << "seed " << seed << ":\n" << gpx;
            ASSERT_FALSE(s.result.unfinished) << "seed " << seed << ":\n" << s.err << gpx;
        }
        // With waypoints skipped the run ends with status 1; the lines written are still taken.
        EXPECT_EQ(quilopackErrors(reference.csv), "") << "seed " << seed << ":\n" << gpx;
    }
    // Without this limit the test would still pass if nearly all files were left out. At most 99
    // of the 2000 may be.
    EXPECT_GT(compared, 1900);
}

// The quick paths that read whole elements within a block must give what
// tag-by-tag reading gives, on markup that is not well-formed too, where
// expat gives nothing to compare with: generated files with bytes cut out,
// doubled or replaced by markup bytes, read in small blocks and in one.
TEST(quilowayBlocks, SameResultInOneBlockAsInSmallOnes)
{
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        std::string gpx = Generator(seed).file();
        // Seeded on its own, so the damage can be repeated from the seed as well.
        std::mt19937 rng(seed);
        // Reads the size of gpx at each call, since the edits change it. The text must not be
        // empty, or size() - 1 wraps round; the loop condition sees to that after each cut.
        const auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, gpx.size() - 1)(rng); };
        static const std::string markup = "<>/&;'\"=! \n]-?";
        for (int i = 0; i < 3 && !gpx.empty(); ++i) {
            switch (rng() % 3) {
            case 0:
                // Cuts one to eight bytes; near the end erase takes only what is left.
                gpx.erase(at(), 1 + rng() % 8);
                break;
            case 1: {
                // Drawn once and kept, so the copy goes in right before the bytes it was taken
                // from and they stand there twice.
                const std::size_t from = at();
                gpx.insert(from, gpx.substr(from, 1 + rng() % 8));
                break;
            }
            default:
                gpx[at()] = markup[rng() % markup.size()];
            }
        }
        // The generated files are far smaller than this block, so the scanner sees each one whole.
        // This result is the measure for the small blocks.
        const Scan whole = scan(gpx, 1 << 18);
        for (const std::size_t blockSize : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
            const Scan s = scan(gpx, blockSize);
            ASSERT_EQ(s.csv, whole.csv) << "seed " << seed << ", block size " << blockSize << ":\n" << gpx;
            // The messages are compared too, so the line numbers and the quoted tags must not
            // depend on where a block ends.
            ASSERT_EQ(s.err, whole.err) << "seed " << seed << ", block size " << blockSize << ":\n" << gpx;
            ASSERT_EQ(s.result.written, whole.result.written) << "seed " << seed;
            ASSERT_EQ(s.result.skipped, whole.result.skipped) << "seed " << seed;
            ASSERT_EQ(s.result.unfinished, whole.result.unfinished) << "seed " << seed;
        }
    }
}

// Children whose names start as desc, name and ele do: wherever a block ends
// in them, they are not taken for those.
TEST(quilowayBlocks, LongerNamesCutByABlockEnd)
{
    const std::string gpx =
        "<gpx><wpt lat=\"1\" lon=\"2\"><elevation>5</elevation><names>N</names>"
        "<description a=\"b\">D</description></wpt></gpx>";
    // Goes through every size up to the whole text, so that some block ends right after "<ele",
    // "<name" or "<desc", where only the next block shows that the name goes on.
    for (std::size_t blockSize = 1; blockSize <= gpx.size(); ++blockSize) {
        const Scan s = scan(gpx, blockSize);
        // The name and elevation fields stay empty although all three children hold text.
        EXPECT_EQ(s.csv, ",1,N,2,E,,0,W,0\n") << "block size " << blockSize;
    }
}

// Children whose names go on past desc, name and ele with a byte that may
// be part of a name but comes below 'A' (a digit, '-', '.', or, in markup that
// is not well-formed, '+'): they are not taken for those, in any block size.
TEST(quilowayBlocks, NamesGoingOnPastADigitOrADash)
{
    const std::string gpx =
        "<gpx><wpt lat=\"1\" lon=\"2\"><ele2>5</ele2><name-x>N</name-x><desc.d>D</desc.d>"
        "<ele+>6</ele+></wpt></gpx>";
    // Goes one beyond the length, so that the last run has a block larger than the text.
    for (std::size_t blockSize = 1; blockSize <= gpx.size() + 1; ++blockSize) {
        const Scan s = scan(gpx, blockSize);
        EXPECT_EQ(s.csv, ",1,N,2,E,,0,W,0\n") << "block size " << blockSize;
    }
}

// Waypoint start tags close to the common layout, name, lat and lon, and
// none of the ones that are not it, whole in a block or cut anywhere.
TEST(quilowayBlocks, WaypointTagsNearTheCommonLayout)
{
    // Some tags leave the common layout and still count: single quotes, no blank between the
    // attributes, tabs, an extra ele attribute, and a start tag cut short by the next "<". When
    // lat is given twice the last one is taken, so 9 and 11 give 11. The wptx element is no
    // waypoint and leaves neither a line nor a message.
    const std::string gpx =
        "<gpx><wpt lat=\"1\" lon=\"2\"/>\n"
        "<wpt lat=\"3\" lon=\"4\" ><name>B</name></wpt>\n"
        "<wpt lat='5' lon=\"6\"></wpt><wpt lat=\"7\"lon=\"8\"></wpt>\n"
        "<wpt lat=\"9\" lon=\"10\" lat=\"11\"></wpt><wptx lat=\"12\" lon=\"13\"></wptx>\n"
        "<wpt lat=\"1.5e\" lon=\"14\"></wpt>\n"
        "<wpt lat=\"\" lon=\"15\"></wpt>\n"
        "<wpt lat=\"-\" lon=\"16\"></wpt><wpt lat=\"17\" lon=\"18\" ele=\"19\"></wpt>\n"
        "<wpt lat=\"20\" lon=\"21\"<desc>D</desc></wpt><wpt\tlat=\"22\"\tlon=\"23\"><desc>E</desc></wpt>\n"
        "<wpt lat=\"24\" lon=\"25\"></wpt></gpx>";
    for (std::size_t blockSize = 1; blockSize <= gpx.size() + 1; ++blockSize) {
        const Scan s = scan(gpx, blockSize);
        // Nine of the twelve waypoints give a line. The ele attribute of the one at 17 is not its
        // elevation, so that field stays empty, and the tag without its ">" still gets its
        // description D.
        EXPECT_EQ(s.csv,
                  ",1,N,2,E,,0,W,0\nB,3,N,4,E,,0,W,0\n,5,N,6,E,,0,W,0\n,7,N,8,E,,0,W,0\n,11,N,10,E,,0,W,0\n"
                  ",17,N,18,E,,0,W,0\nD,20,N,21,E,,0,W,0\nE,22,N,23,E,,0,W,0\n"
                  ",24,N,25,E,,0,W,0\n")
            << "block size " << blockSize;
        // An empty value and a lone sign count as no value at all, while 1.5e has digits but is
        // not a decimal number, hence the two wordings. The line numbers must come out the same
        // however the text is cut into blocks.
        EXPECT_EQ(s.err,
                  "Error: waypoint skipped, lat not a decimal number at line 5: <wpt lat=\"1.5e\" lon=\"14\">\n"
                  "Error: waypoint skipped, no usable lat or lon at line 6: <wpt lat=\"\" lon=\"15\">\n"
                  "Error: waypoint skipped, no usable lat or lon at line 7: <wpt lat=\"-\" lon=\"16\">\n")
            << "block size " << blockSize;
    }
}

}  // namespace
