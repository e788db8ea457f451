/*
 * Tests the conversion of a location database to CSV at three levels: single records and file
 * names, runQuilodump called in process with string streams, and the built programs run as child
 * processes. Fields go through record() and database() into the bytes of a database file, which a
 * test may cut or patch before dumping it. Status, both output texts, the CSV and often the
 * directory listing are then compared exactly. The in-process driver tests change the process's
 * current directory, so they must not run side by side in one process. The last tests send data
 * round through quilopack and back.
 */
#include "charset.h"
#include "database.h"
#include "driver.h"
#include "export.h"
#include "fieldscan.h"
#include "formatter.h"
#include "pdb.h"
#include "testutil.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <sstream>

namespace {

using testutil::sameBytes;
using testutil::TempDir;

// Banner, prompt, extracting line and errors are expected on the error stream, the saved line on
// the output stream. The tests join these texts in the order they are printed and compare whole
// strings, so one changed blank, tab or line feed in the program's messages fails many tests.
const std::string banner = "Convert a Palm OS Quilo PDB database to a CSV format file.\n";
const std::string usage =
    "\nUsage: quilodump  \t\t\t -- Prompted input.\n"
    "Usage: quilodump  -h \t\t\t -- This help.\n"
    "Usage: quilodump <Quilo PDB file name>\n"
    "\nVersion Bld:330\n";
const std::string prompt = "\nEnter the name of the Quilo database file [.pdb]: ";

std::string extracting(const std::string& name)
{
    return "\nExtracting location data from Quilo database: " + name + "\n\n";
}

// Expected on the output stream even when the CSV then cannot be created or written, so the tests
// judge success by the status and the error text and not by this line.
std::string saved(const std::string& file) { return "Data saved in file: " + file + "\n"; }

// Copies the text into the field, as many bytes as fit; a text of the full
// width leaves no terminating zero.
template <std::size_t N>
void fill(std::array<char, N>& field, std::string_view text)
{
    // Zeros first, so that a short text is followed by zeros up to the field's width. The text
    // carries its own length and may hold zeros itself: "ab\0cd" with length 5 puts "cd" behind
    // the zero, where the formatter must not look.
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// The fields of one record, 'Home' unless a case says otherwise.
struct Fields {
    // The defaults produce exactly homeLine, and homeRest after the name. Changing one of them
    // means changing those two constants and the lines written out in the format cases.
    std::string name = "Home";
    std::string lat = "38:7.38";
    // The flags are raw bytes and not letters, so cases can store values such as 2, 0x80 or 0xFF.
    // Zero gives S or W in the CSV and every other value tested gives N or E.
    pdb::Byte latns = 1;
    std::string lon = "77:2.19";
    pdb::Byte lonew = 0;
    std::string elev = "17 m";
    std::string gmt = "5";
    pdb::Byte gmtew = 0;
    // Comes out as one digit, 0 to 6; the format cases show what other values become.
    pdb::Byte dls = 4;
};

// Copies flags and dls unchanged, so a record can hold values outside the usual ones. Texts must
// be in the handheld's set, one byte a letter: a u umlaut is \xfc here and becomes \xc3\xbc only
// in the CSV. record({}) gives the default 'Home' record.
pdb::LocationRecord record(const Fields& f)
{
    pdb::LocationRecord rec{};
    fill(rec.name, f.name);
    fill(rec.lat, f.lat);
    fill(rec.lon, f.lon);
    fill(rec.elev, f.elev);
    fill(rec.gmt, f.gmt);
    rec.latns = f.latns;
    rec.lonew = f.lonew;
    rec.gmtew = f.gmtew;
    rec.dls = f.dls;
    return rec;
}

// Where record i (from 0) of a database of numRecords records starts: after
// the header, the list and its gap come the leading records, then the
// locations back to back.
std::uint32_t recordOffset(std::size_t numRecords, std::size_t i)
{
    // Each record, leading ones included, has a list entry, so the data start moves with the
    // count. For one location there are 4 records: 78 + 4 * 8 + 2 = 112.
    const std::size_t dataStart = pdb::headerSize + numRecords * pdb::listEntrySize + pdb::listGapSize;
    if (i < pdb::leadingRecords) {
        const auto sizes = pdb::leadingRecordSizes.begin();
        // The leading records differ in size, so the sizes before record i are summed. With 4
        // records, record 2 starts at 112 + 2 + 8 = 122. The size_t start value keeps the sum from
        // being done in int.
        return static_cast<std::uint32_t>(
            dataStart + std::accumulate(sizes, sizes + static_cast<std::ptrdiff_t>(i), std::size_t{0}));
    }
    // With 4 records, record 3 is the first location and starts at 112 + 24 + 0 = 136.
    return static_cast<std::uint32_t>(dataStart + pdb::leadingBytes + (i - pdb::leadingRecords) * pdb::recordSize);
}

// A location database laid out as the builder writes it.
std::string database(std::string_view storedName, const std::vector<pdb::LocationRecord>& records)
{
    // The header counts the leading records too, so one location is stored as 4. The field has 16
    // bits: above 65532 locations the cast below would wrap the count.
    const std::size_t numRecords = pdb::leadingRecords + records.size();
    // Header fields not set below stay zero, the timestamps among them, so the same records give
    // the same bytes on each run.
    pdb::PDBHeader header{};
    fill(header.name, storedName);
    pdb::setshort(header.flags.data(), pdb::backupFlag);
    pdb::setshort(header.version.data(), 1);
    std::copy_n("Data", 4, header.type.begin());
    std::copy_n("QuLo", 4, header.creator.begin());
    pdb::setshort(header.numRecords.data(), static_cast<std::uint16_t>(numRecords));
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);

    for (std::size_t i = 0; i < numRecords; ++i) {
        // An entry is the record's offset in the first four bytes and its number, counted from 1,
        // in the last four.
        std::array<pdb::Byte, pdb::listEntrySize> entry{};
        pdb::setlong(entry.data(), recordOffset(numRecords, i));
        pdb::setlong(entry.data() + 4, static_cast<std::uint32_t>(i + 1));
        bytes.append(reinterpret_cast<const char*>(entry.data()), entry.size());
    }
    // The gap and the leading records are written as zeros in one go. The dump has to work without
    // any particular content in them, since intact files made here must give status 0.
    bytes.append(pdb::listGapSize + pdb::leadingBytes, '\0');
    for (const auto& rec : records)
        bytes.append(reinterpret_cast<const char*>(&rec), pdb::recordSize);
    return bytes;
}

// The database with its first record offset replaced.
std::string withFirstOffset(std::string bytes, std::uint32_t offset)
{
    // The first list entry follows the header directly and starts with its offset. It is the
    // offset of the first leading record: the locations are expected pdb::leadingBytes further on,
    // so an offset of 182 puts them at 206.
    pdb::setlong(reinterpret_cast<pdb::Byte*>(bytes.data()) + pdb::headerSize, offset);
    return bytes;
}

// The database with its header's record count replaced.
std::string withRecordCount(std::string bytes, std::uint16_t numRecords)
{
    // List, offsets and records stay as they are, so the header then claims more or fewer records
    // than the file has.
    pdb::setshort(reinterpret_cast<pdb::Byte*>(bytes.data()) + offsetof(pdb::PDBHeader, numRecords), numRecords);
    return bytes;
}

// The expected offsets are plain numbers and not derived from the pdb constants, so a change of a
// size there fails here, where the helper and the program would otherwise move together unnoticed.
TEST(quilodumpDatabase, OffsetsOfOneLocation)
{
    EXPECT_EQ(recordOffset(4, 0), 112u);
    EXPECT_EQ(recordOffset(4, 1), 114u);
    EXPECT_EQ(recordOffset(4, 2), 122u);
    EXPECT_EQ(recordOffset(4, 3), 136u);
    // Header 78, four list entries 32, gap 2, leading records 24 and one location 70 make 206.
    EXPECT_EQ(database("", {record({})}).size(), 206u);
}

// ---- Copying the records: from any place of a stream, seekable or not, the
// lines are those convertToCsv writes record by record, however the blocks
// read from the page the first record is on cut the records.

// A stream buffer over a string that cannot tell or change its position.
class OneWayBuffer : public std::stringbuf {
public:
    using std::stringbuf::stringbuf;

protected:
    // tellg and seekg fail on such a stream while reading goes on as in any string buffer.
    // copyRecords must therefore give the right lines without learning its position.
    pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return pos_type(off_type(-1)); }
    pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(off_type(-1)); }
};

struct CopyCase {
    // GoogleTest finds this friend through the argument's type and prints the case's name when a
    // test fails, in place of a dump of the struct's bytes. The other case structs do the same.
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::size_t start;  // bytes before the first record
    int records;
    bool seekable = true;
    bool cut = false;  // the last record's half follows
};

class CopyRecordsTest : public ::testing::TestWithParam<CopyCase> {};

// The expected text is built one record at a time with convertToCsv, then the same records go
// through copyRecords in bulk. The two must agree byte for byte, so this shows that blocks are
// joined correctly and not that a single line is right; FormatterTest checks that.
TEST_P(CopyRecordsTest, SameAsRecordByRecord)
{
    const CopyCase& c = GetParam();
    // Filler that would show up in the CSV if copying began before the stream's current position.
    std::string bytes(c.start, 'x');
    std::string want;
    for (int i = 0; i < c.records; ++i) {
        // The running number as name and a changing dls make neighbouring lines differ, so a lost,
        // repeated or swapped record cannot go unnoticed.
        const pdb::LocationRecord rec = record({.name = std::to_string(i), .dls = static_cast<pdb::Byte>(i % 7)});
        bytes.append(reinterpret_cast<const char*>(&rec), pdb::recordSize);
        std::array<char, maxCsvLine> line;
        // This overload writes into a buffer of at least maxCsvLine characters and returns the
        // line's length. The buffer is not cleared beforehand, so only that many characters may be
        // taken from it.
        want.append(line.data(), convertToCsv(rec, line.data()));
    }
    // Half a record is 35 bytes. The whole records before it must still be written, none of the
    // 'y' bytes may appear, and the result must be DatabaseError::truncated.
    if (c.cut)
        bytes.append(pdb::recordSize / 2, 'y');
    std::stringbuf seekable(bytes);
    OneWayBuffer oneWay(bytes);
    std::istream db(c.seekable ? static_cast<std::streambuf*>(&seekable) : &oneWay);
    // Skips by reading and not by seeking, which works for both buffers and leaves the stream just
    // at the first record.
    db.ignore(static_cast<std::streamsize>(c.start));
    std::ostringstream csv;
    EXPECT_EQ(copyRecords(db, csv), c.cut ? DatabaseError::truncated : DatabaseError::none);
    EXPECT_TRUE(testutil::sameBytes(want, csv.str()));
}

// The starts lie on, just after and one record before a multiple of 4096: 4096 - 70 = 4026. 2000
// records are 140000 bytes, and 936 records are 65520 bytes, the most whole records that fit in
// 65536. The case without records must give an empty CSV and no error.
INSTANTIATE_TEST_SUITE_P(
    quilodump, CopyRecordsTest,
    ::testing::Values(CopyCase{.name = "from the start", .start = 0, .records = 2000},
                      CopyCase{.name = "from a page", .start = 4096, .records = 2000},
                      CopyCase{.name = "one past a page", .start = 4097, .records = 2000},
                      CopyCase{.name = "a record short of a page", .start = 4026, .records = 1000},
                      CopyCase{.name = "one block of records", .start = 112, .records = 936},
                      CopyCase{.name = "no records", .start = 78, .records = 0},
                      CopyCase{.name = "last record cut", .start = 112, .records = 1000, .cut = true},
                      CopyCase{.name = "unseekable", .start = 4097, .records = 2000, .seekable = false},
                      CopyCase{.name = "unseekable, cut", .start = 5, .records = 3, .seekable = false, .cut = true}),
    testutil::byName);

// Whatever bytes the header holds, the CSV file lands in the current directory
// under a name a terminal shows as it is.
TEST(quilodumpCsvFileName, NoSeparatorOrControlByteFromAnyStoredByte)
{
    for (int byte = 0; byte < 0x100; ++byte) {
        const char c = static_cast<char>(byte);
        // Each byte is tried alone, between two letters and filling the whole 32-byte name, so
        // that a rule applying only at the start, in the middle or at full width is caught. Byte 0
        // is among them.
        for (const std::string& stored : {std::string(1, c), "a" + std::string(1, c) + "b", std::string(32, c)}) {
            const std::string file = csvFileName(stored);
            EXPECT_TRUE(file.ends_with(".csv")) << byte;
            EXPECT_TRUE(charset::isUtf8(file)) << byte;
            EXPECT_EQ(file.find_first_of("/\\"), std::string::npos) << byte;
            // The cast matters where char is signed: bytes of UTF-8 letters would be negative
            // there and count as below 0x20.
            EXPECT_TRUE(std::ranges::none_of(file, [](char f) {
                return static_cast<unsigned char>(f) < 0x20 || f == 0x7F;
            })) << byte;
        }
    }
}

// For texts of several bytes, such as the three-byte euro sign; the string constructor with a
// count repeats only single characters.
std::string repeat(std::size_t n, const std::string& text)
{
    std::string repeated;
    for (std::size_t i = 0; i < n; ++i)
        repeated += text;
    return repeated;
}

struct NameCase {
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Bytes in the handheld's set, as they stand in the header's name field; csvFile is the
    // expected UTF-8 name.
    std::string stored;
    std::string csvFile;
};

class CsvFileNameTest : public ::testing::TestWithParam<NameCase> {};

// The name is converted from the handheld's set as the records are, so the
// file's name and its contents agree.
TEST_P(CsvFileNameTest, StoredNameInUtf8) { EXPECT_EQ(csvFileName(GetParam().stored), GetParam().csvFile); }

// Control bytes become an underscore in a file name, whereas in a record they end the field. Bytes
// the set does not define are dropped, which can leave just ".csv". The longest name, 32 euro
// signs, grows to 96 bytes plus the extension. Some literals are split because a hex escape takes
// in every hex digit after it: "\xd1and" would read the 'a' as part of the number.
INSTANTIATE_TEST_SUITE_P(
    quilodump, CsvFileNameTest,
    ::testing::Values(
        NameCase{.name = "plain", .stored = "Places", .csvFile = "Places.csv"},
        NameCase{.name = "u umlaut", .stored = "Z\xfcrich", .csvFile = "Z\xc3\xbcrich.csv"},
        NameCase{.name = "accents",
                 .stored = "Caf\xe9 \xd1"
                           "and\xfa \xff",
                 .csvFile = "Caf\xc3\xa9 \xc3\x91"
                            "and\xc3\xba \xc3\xbf.csv"},
        NameCase{.name = "euro sign and quotes",
                 .stored = "\x80 \x93q\x94",
                 .csvFile = "\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d.csv"},
        NameCase{.name = "undefined bytes dropped",
                 .stored = "a\x81"
                           "b\x8d"
                           "c\x8f"
                           "d\x90"
                           "e\x9d"
                           "f",
                 .csvFile = "abcdef.csv"},
        NameCase{.name = "only undefined bytes", .stored = "\x81\x9d", .csvFile = ".csv"},
        NameCase{.name = "control bytes", .stored = "a\x01z\x1b\x7f", .csvFile = "a_z__.csv"},
        NameCase{.name = "control byte beside an accent", .stored = "\x1f\xe9\n", .csvFile = "_\xc3\xa9_.csv"},
        NameCase{.name = "no-break space and soft hyphen",
                 .stored = "a\xa0"
                           "b\xad",
                 .csvFile = "a\xc2\xa0"
                            "b\xc2\xad.csv"},
        NameCase{.name = "last component converted", .stored = "d\xe9j\xe0/Z\xfcrich", .csvFile = "Z\xc3\xbcrich.csv"},
        NameCase{.name = "32 bytes of three-byte characters",
                 .stored = std::string(32, '\x80'),
                 .csvFile = repeat(32, "\xe2\x82\xac") + ".csv"}),
    testutil::byName);

const std::string homeLine = "Home,38:7.38,N,77:2.19,W,17 m,5,W,4\n";
// homeLine from the comma after the name on, for cases that change only the name.
const std::string homeRest = ",38:7.38,N,77:2.19,W,17 m,5,W,4\n";

// ---- Formatter

struct FormatCase {
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Fields fields;
    std::string want;
};

class FormatterTest : public ::testing::TestWithParam<FormatCase> {};

// The record is built with texts that may fill a field completely. There is then no terminating
// zero, so the conversion has to stop at the field's width or it would run on into the bytes
// behind it.
TEST_P(FormatterTest, RecordToLine)
{
    std::ostringstream out;
    convertToCsv(record(GetParam().fields), out);
    EXPECT_EQ(out.str(), GetParam().want);
}

// A comma, a delete or a control byte other than tab ends a field, and the rest of that field is
// lost: "Paris, TX" gives "Paris". Undefined bytes are dropped and the text after them kept. For
// dls the top bit is ignored and values above 6 become 0: 0x84 gives 4, 0x87 gives 0. Keeping just
// the low three bits would be wrong, as 9 would then give 1 and not 0.
INSTANTIATE_TEST_SUITE_P(
    quilodump, FormatterTest,
    ::testing::Values(
        FormatCase{.name = "home", .fields = {}, .want = homeLine},
        FormatCase{.name = "apostrophe kept", .fields = {.name = "Joe's Diner"}, .want = "Joe's Diner" + homeRest},
        FormatCase{
            .name = "hyphen and dot kept", .fields = {.name = "Fort-Worth St."}, .want = "Fort-Worth St." + homeRest},
        FormatCase{.name = "punctuation kept", .fields = {.name = "A/B (c) #1!"}, .want = "A/B (c) #1!" + homeRest},
        FormatCase{.name = "negative elevation",
                   .fields = {.elev = "-12 m"},
                   .want = "Home,38:7.38,N,77:2.19,W,-12 m,5,W,4\n"},
        FormatCase{
            .name = "handheld letter as utf-8", .fields = {.name = "Z\xfcrich"}, .want = "Z\xc3\xbcrich" + homeRest},
        FormatCase{.name = "bytes of a utf-8 letter are two letters",
                   .fields = {.name = "Z\xc3\xbcrich"},
                   .want = "Z\xc3\x83\xc2\xbcrich" + homeRest},
        FormatCase{.name = "accents",
                   .fields = {.name = "Caf\xe9 \xd1"
                                      "and\xfa \xd8 \xff"},
                   .want = "Caf\xc3\xa9 \xc3\x91"
                           "and\xc3\xba \xc3\x98 \xc3\xbf" +
                           homeRest},
        FormatCase{.name = "euro sign and quotes",
                   .fields = {.name = "\x80 \x93q\x94 \x91s\x92 \x85"},
                   .want = "\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\x98s\xe2\x80\x99 \xe2\x80\xa6" + homeRest},
        FormatCase{.name = "no-break space",
                   .fields = {.name = "a\xa0"
                                      "b"},
                   .want = "a\xc2\xa0"
                           "b" +
                           homeRest},
        FormatCase{.name = "undefined bytes dropped, the rest kept",
                   .fields = {.name = "a\x81"
                                      "b\x8d"
                                      "c\x8f"
                                      "d\x90"
                                      "e\x9d"
                                      "f"},
                   .want = "abcdef" + homeRest},
        FormatCase{.name = "every text field converted",
                   .fields = {.lat = "1\xb0", .lon = "2\xb0", .elev = "3 \x80", .gmt = "\xbd"},
                   .want = "Home,1\xc2\xb0,N,2\xc2\xb0,W,3 \xe2\x82\xac,\xc2\xbd,W,4\n"},
        FormatCase{.name = "full-width fields of three-byte characters",
                   .fields = {.name = std::string(18, '\x80'),
                              .lat = std::string(14, '\x99'),
                              .lon = std::string(14, '\x84'),
                              .elev = std::string(14, '\x86'),
                              .gmt = std::string(6, '\x87')},
                   .want = repeat(18, "\xe2\x82\xac") + "," + repeat(14, "\xe2\x84\xa2") + ",N," +
                           repeat(14, "\xe2\x80\x9e") + ",W," + repeat(14, "\xe2\x80\xa0") + "," +
                           repeat(6, "\xe2\x80\xa1") + ",W,4\n"},
        FormatCase{.name = "comma after an accent ends field",
                   .fields = {.name = "Caf\xe9, Paris"},
                   .want = "Caf\xc3\xa9" + homeRest},
        FormatCase{.name = "control byte after an accent ends field",
                   .fields = {.name = "\xe9t\xe9\x01z"},
                   .want = "\xc3\xa9t\xc3\xa9" + homeRest},
        FormatCase{.name = "tab kept", .fields = {.name = "a\tb"}, .want = "a\tb" + homeRest},
        FormatCase{.name = "comma ends field", .fields = {.name = "Paris, TX"}, .want = "Paris" + homeRest},
        FormatCase{.name = "line feed ends field", .fields = {.name = "ab\ncd"}, .want = "ab" + homeRest},
        FormatCase{.name = "carriage return ends field", .fields = {.name = "ab\rcd"}, .want = "ab" + homeRest},
        FormatCase{.name = "vertical tab ends field", .fields = {.name = "ab\vcd"}, .want = "ab" + homeRest},
        FormatCase{.name = "form feed ends field", .fields = {.name = "ab\fcd"}, .want = "ab" + homeRest},
        FormatCase{.name = "control byte ends field", .fields = {.name = "ab\x01z"}, .want = "ab" + homeRest},
        FormatCase{.name = "delete ends field", .fields = {.name = "ab\x7fz"}, .want = "ab" + homeRest},
        FormatCase{
            .name = "text after zero ignored", .fields = {.name = std::string("ab\0cd", 5)}, .want = "ab" + homeRest},
        FormatCase{.name = "stop bytes after the zero ignored",
                   .fields = {.name = std::string("ab\0,\x80\t\x7f", 7)},
                   .want = "ab" + homeRest},
        FormatCase{
            .name = "space first after a field that fills its width",
            .fields = {.name = std::string(18, 'n'), .lat = " 38:7.38", .lon = std::string(14, '2'), .elev = " 1"},
            .want = std::string(18, 'n') + ", 38:7.38,N," + std::string(14, '2') + ",W, 1,5,W,4\n"},
        FormatCase{.name = "stop byte last in a word, space first in the next",
                   .fields = {.name = "abcdefg\x01 z", .lat = "1234567, 8"},
                   .want = "abcdefg,1234567,N,77:2.19,W,17 m,5,W,4\n"},
        FormatCase{.name = "empty fields",
                   .fields = {.name = "", .lat = "", .lon = "", .elev = "", .gmt = ""},
                   .want = ",,N,,W,,,W,4\n"},
        FormatCase{.name = "full-width fields bounded",
                   .fields = {.name = std::string(18, 'n'),
                              .lat = std::string(14, '1'),
                              .latns = 'A',
                              .lon = std::string(14, '2'),
                              .elev = std::string(14, '3'),
                              .gmt = std::string(6, '4')},
                   .want = std::string(18, 'n') + "," + std::string(14, '1') + ",N," + std::string(14, '2') + ",W," +
                           std::string(14, '3') + "," + std::string(6, '4') + ",W,4\n"},
        FormatCase{.name = "flags zero",
                   .fields = {.latns = 0, .lonew = 0, .gmtew = 0},
                   .want = "Home,38:7.38,S,77:2.19,W,17 m,5,W,4\n"},
        FormatCase{.name = "flags one",
                   .fields = {.latns = 1, .lonew = 1, .gmtew = 1},
                   .want = "Home,38:7.38,N,77:2.19,E,17 m,5,E,4\n"},
        FormatCase{.name = "flags 0xff",
                   .fields = {.latns = 0xFF, .lonew = 0xFF, .gmtew = 0xFF},
                   .want = "Home,38:7.38,N,77:2.19,E,17 m,5,E,4\n"},
        FormatCase{.name = "flags 2 and 0x80",
                   .fields = {.latns = 2, .lonew = 0x80, .gmtew = 2},
                   .want = "Home,38:7.38,N,77:2.19,E,17 m,5,E,4\n"},
        FormatCase{.name = "dls 0", .fields = {.dls = 0}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,0\n"},
        FormatCase{.name = "dls 6", .fields = {.dls = 6}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,6\n"},
        FormatCase{.name = "dls 7", .fields = {.dls = 7}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,0\n"},
        FormatCase{.name = "dls 9", .fields = {.dls = 9}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,0\n"},
        FormatCase{.name = "dls 0x84", .fields = {.dls = 0x84}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,4\n"},
        FormatCase{.name = "dls 0x87", .fields = {.dls = 0x87}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,0\n"},
        FormatCase{.name = "dls 0xff", .fields = {.dls = 0xFF}, .want = "Home,38:7.38,N,77:2.19,W,17 m,5,W,0\n"}),
    testutil::byName);

// ---- Field scan: the whole record at once against one byte at a time,
// on the portable path and the vector one

bool stopsCopy(unsigned char b) { return b < 0x20 || b == ',' || b >= 0x7F; }

// The plain length of each text field, byte by byte.
std::array<std::size_t, 5> firstStops(const pdb::LocationRecord& rec)
{
    using R = pdb::LocationRecord;
    // Unsigned, so that bytes from 0x80 up compare as large values in stopsCopy and not as
    // negative ones.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    const auto length = [&](std::size_t offset, std::size_t width) {
        std::size_t at = 0;
        // Counts the characters that can be copied unchanged, which is not always the whole text:
        // a tab and the bytes from 0x80 up stop here too, although the formatter keeps or converts
        // them. A text without a stop gives the full width. "Paris, TX" gives 5.
        while (at < width && !stopsCopy(bytes[offset + at]))
            ++at;
        return at;
    };
    return {length(offsetof(R, name), sizeof(R::name)), length(offsetof(R, lat), sizeof(R::lat)),
            length(offsetof(R, lon), sizeof(R::lon)), length(offsetof(R, elev), sizeof(R::elev)),
            length(offsetof(R, gmt), sizeof(R::gmt))};
}

// The same from the record's stops found by Impl.
template <class Impl>
std::array<std::size_t, 5> plainLengths(const pdb::LocationRecord& rec)
{
    using R = pdb::LocationRecord;
    // The stops are found once for the whole record; each field's length is then taken from that
    // one result by the field's offset and width. A stop in a neighbouring field must not shorten
    // or lengthen this one.
    const auto s = fieldscan::recordStops<Impl>(reinterpret_cast<const char*>(&rec));
    return {fieldscan::plainLength<offsetof(R, name), sizeof(R::name)>(s),
            fieldscan::plainLength<offsetof(R, lat), sizeof(R::lat)>(s),
            fieldscan::plainLength<offsetof(R, lon), sizeof(R::lon)>(s),
            fieldscan::plainLength<offsetof(R, elev), sizeof(R::elev)>(s),
            fieldscan::plainLength<offsetof(R, gmt), sizeof(R::gmt)>(s)};
}

// Every pair of byte values at every two neighbouring places of a record,
// among characters at the edges of the plain range: a borrow or carry out of
// one byte must never move a field's first stop.
TEST(quilodumpFieldScan, EveryBytePairAgainstByteByByte)
{
    // Space, 0x20, is the lowest plain character and '~', 0x7E, the highest. A stray borrow or
    // carry from the bytes under test would push exactly these over the edge and so show as a
    // false stop.
    for (const char fill : {' ', '~'}) {
        pdb::LocationRecord rec;
        auto* bytes = reinterpret_cast<char*>(&rec);
        // Pairs start at 0 to 68 in the 70 bytes, so pairs that straddle two fields and those
        // touching the flag bytes are covered as well. That makes 69 * 65536 records for each
        // filler, about nine million in all.
        for (std::size_t at = 0; at + 1 < pdb::recordSize; ++at) {
            for (int first = 0; first < 0x100; ++first) {
                for (int second = 0; second < 0x100; ++second) {
                    // The whole record is refilled each time, which also removes the pair of the
                    // previous round.
                    std::fill_n(bytes, pdb::recordSize, fill);
                    bytes[at] = static_cast<char>(first);
                    bytes[at + 1] = static_cast<char>(second);
                    const auto want = firstStops(rec);
                    // ASSERT and not EXPECT: a broken scan would otherwise report a failure for a
                    // huge number of pairs.
                    ASSERT_EQ(plainLengths<bytescan::Portable>(rec), want) << "portable, bytes at " << at;
                    ASSERT_EQ(plainLengths<bytescan::Vector>(rec), want) << "vector, bytes at " << at;
                }
            }
        }
    }
}

// ---- Driver, in process: the CSV lands in the current directory, so each
// test works inside its own scratch directory.

class DumpTest : public ::testing::Test {
protected:
    // dir is declared before previous_ and so already exists when the body runs. The old directory
    // is read before the change, as it could not be recovered afterwards.
    DumpTest() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
    // The destructor's body runs before the members are destroyed, so the process has left the
    // scratch directory by the time dir goes.
    ~DumpTest() override { std::filesystem::current_path(previous_); }

    // Calls the driver in this process with args as the words after the program's name and input
    // as the typed answers. out and err hold the texts of the latest run only, so a test can call
    // this several times and compare from the banner on each time.
    int dump(const std::vector<std::string>& args, const std::string& input = "")
    {
        std::istringstream in(input);
        out.str("");
        err.str("");
        return runQuilodump(args, in, out, err);
    }

    TempDir dir;
    std::ostringstream out;
    std::ostringstream err;

private:
    std::filesystem::path previous_;
};

using quilodumpDriver = DumpTest;

TEST_F(quilodumpDriver, CsvNamedFromStoredNameNotFileName)
{
    // The stored name and the file's name differ, so a CSV named after the wrong one would be
    // found by the listing below.
    dir.write("backup.pdb", database("Places", {record({}), record({.name = "Cape Point", .latns = 0, .dls = 2})}));
    ASSERT_EQ(dump({"backup.pdb"}), 0) << err.str();
    EXPECT_EQ(out.str(), saved("Places.csv"));
    EXPECT_EQ(err.str(), banner + extracting("Places"));
    EXPECT_EQ(dir.read("Places.csv"), homeLine + "Cape Point,38:7.38,S,77:2.19,W,17 m,5,W,2\n");
    // The listing is in byte order, capitals before small letters, and must be complete: a
    // leftover temporary file would fail here.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"Places.csv", "backup.pdb"}));
}

// The file holds just the 3 leading records, 78 + 24 + 2 + 24 = 128 bytes, and the place where
// locations would start is its very end. That is in order when the header counts none; with a
// count of one location the same situation gives status 1.
TEST_F(quilodumpDriver, NoLocationsGiveEmptyCsv)
{
    dir.write("empty.pdb", database("Empty", {}));
    ASSERT_EQ(dump({"empty"}), 0) << err.str();
    EXPECT_TRUE(dir.exists("Empty.csv"));
    EXPECT_EQ(dir.read("Empty.csv"), "");
}

TEST_F(quilodumpDriver, CsvGoesToCurrentDirectoryNotBesideDatabase)
{
    std::filesystem::create_directory("data");
    dir.write("data/backup.pdb", database("Places", {record({})}));
    ASSERT_EQ(dump({"data/backup.pdb"}), 0) << err.str();
    EXPECT_EQ(dir.read("Places.csv"), homeLine);
    EXPECT_FALSE(dir.exists("data/Places.csv"));
}

struct StoredNameCase {
    friend void PrintTo(const StoredNameCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string stored;
    std::string csvFile;
};

class StoredNameTest : public DumpTest, public ::testing::WithParamInterface<StoredNameCase> {};

// A stored name may look like a path; only what follows the last slash or backslash may reach the
// file system.
TEST_P(StoredNameTest, OnlyLastComponentUsed)
{
    // The directory the names point into really exists, so a CSV wrongly written there would
    // succeed and be caught by the is_empty check at the end.
    std::filesystem::create_directory("sub");
    dir.write("db.pdb", database(GetParam().stored, {record({})}));
    ASSERT_EQ(dump({"db.pdb"}), 0) << err.str();
    EXPECT_EQ(out.str(), saved(GetParam().csvFile));
    EXPECT_EQ(dir.read(GetParam().csvFile), homeLine);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{GetParam().csvFile, "db.pdb", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

// The extension is added after the cut: "sub/" leaves nothing and gives ".csv", and "sub/.."
// leaves ".." and gives "...csv", an ordinary file name. The 32-byte name fills its field, so
// reading must stop at the width.
INSTANTIATE_TEST_SUITE_P(
    quilodump, StoredNameTest,
    ::testing::Values(StoredNameCase{.name = "plain", .stored = "Places", .csvFile = "Places.csv"},
                      StoredNameCase{.name = "dot kept", .stored = "My.Places", .csvFile = "My.Places.csv"},
                      StoredNameCase{.name = "empty", .stored = "", .csvFile = ".csv"},
                      StoredNameCase{.name = "slash", .stored = "sub/Places", .csvFile = "Places.csv"},
                      StoredNameCase{.name = "parent", .stored = "../Places", .csvFile = "Places.csv"},
                      StoredNameCase{.name = "absolute", .stored = "/tmp/Places", .csvFile = "Places.csv"},
                      StoredNameCase{.name = "backslash", .stored = "sub\\..\\Places", .csvFile = "Places.csv"},
                      StoredNameCase{.name = "trailing slash", .stored = "sub/", .csvFile = ".csv"},
                      StoredNameCase{.name = "dot dot", .stored = "sub/..", .csvFile = "...csv"},
                      StoredNameCase{.name = "32 bytes without zero",
                                     .stored = std::string(32, 'L'),
                                     .csvFile = std::string(32, 'L') + ".csv"}),
    testutil::byName);

// With 9003 records the data starts at 78 + 9003 * 8 + 2 = 72104, so an offset cut to 16 bits
// would point into the record list.
TEST_F(quilodumpDriver, RecordsPastSixteenBitOffsetsAllExported)
{
    // 9000 locations put the first record beyond byte 65535.
    std::vector<pdb::LocationRecord> records;
    std::string expected;
    for (int i = 0; i < 9000; ++i) {
        const std::string name = std::to_string(i);
        const int dls = i % 7;
        records.push_back(record({.name = name, .dls = static_cast<pdb::Byte>(dls)}));
        expected += name + ",38:7.38,N,77:2.19,W,17 m,5,W," + std::to_string(dls) + "\n";
    }
    dir.write("big.pdb", database("Big", records));
    ASSERT_EQ(dump({"big.pdb"}), 0) << err.str();
    // sameBytes takes the place of EXPECT_EQ where the texts are large, as also in the other tests
    // with thousands of lines.
    EXPECT_TRUE(sameBytes(expected, dir.read("Big.csv")));
}

TEST_F(quilodumpDriver, LongestLinesAcrossManyBlocks)
{
    // Every line as long as a line can be: the lines fill the output buffer
    // exactly and are written in many blocks.
    const Fields longest{.name = std::string(18, '\x80'),
                         .lat = std::string(14, '\x80'),
                         .lon = std::string(14, '\x80'),
                         .elev = std::string(14, '\x80'),
                         .gmt = std::string(6, '\x80'),
                         .dls = 6};
    const std::string line = repeat(18, "\xe2\x82\xac") + "," + repeat(14, "\xe2\x82\xac") + ",N," +
                             repeat(14, "\xe2\x82\xac") + ",W," + repeat(14, "\xe2\x82\xac") + "," +
                             repeat(6, "\xe2\x82\xac") + ",W,6\n";
    // The five texts have 18 + 14 + 14 + 14 + 6 = 66 characters of three bytes, 198 in all. Three
    // flag letters, the dls digit, eight commas and the line feed add 13, which makes 211. If
    // maxCsvLine changes without the record, this stops the test before it checks the wrong thing.
    ASSERT_EQ(line.size(), maxCsvLine);
    dir.write("long.pdb", database("Long", std::vector<pdb::LocationRecord>(3000, record(longest))));
    ASSERT_EQ(dump({"long.pdb"}), 0) << err.str();
    EXPECT_TRUE(sameBytes(repeat(3000, line), dir.read("Long.csv")));
}

// One missing byte costs the whole last record, and two errors are told: one for the incomplete
// record and one for the number of locations missing. The records before it are still saved, but
// the status is 1.
TEST_F(quilodumpDriver, TruncatedLastRecordDropped)
{
    const std::string whole = database("Places", {record({}), record({.name = "Second"})});
    dir.write("cut.pdb", whole.substr(0, whole.size() - 1));
    EXPECT_EQ(dump({"cut.pdb"}), 1);
    EXPECT_EQ(dir.read("Places.csv"), homeLine);
    EXPECT_EQ(out.str(), saved("Places.csv"));
    EXPECT_EQ(err.str(), banner + extracting("Places") +
                             "Error: file truncated, its last record is incomplete: cut.pdb\n"
                             "Error: file truncated, 1 of 2 locations missing: cut.pdb\n");
}

TEST_F(quilodumpDriver, TruncatedFirstRecordGivesEmptyCsv)
{
    // The part of a record must not be filled up with bytes read before it.
    const std::string whole = database("Places", {record({})});
    // 65 of the only location's 70 bytes remain, so nothing may be written.
    dir.write("cut.pdb", whole.substr(0, whole.size() - 5));
    EXPECT_EQ(dump({"cut.pdb"}), 1);
    EXPECT_EQ(dir.read("Places.csv"), "");
    EXPECT_NE(err.str().find("truncated"), std::string::npos) << err.str();
}

struct BadFileCase {
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string bytes;
    std::string error;
};

class BadFileTest : public DumpTest, public ::testing::WithParamInterface<BadFileCase> {};

// These files are refused before the extracting line and before the CSV is touched. The earlier
// Places.csv bears the name a dump would use, so opening it for writing too early would show as
// lost content.
TEST_P(BadFileTest, NoCsvAndEarlierOneIntact)
{
    dir.write("bad.pdb", GetParam().bytes);
    dir.write("Places.csv", "old\n");
    EXPECT_EQ(dump({"bad.pdb"}), 1);
    EXPECT_EQ(err.str(), banner + GetParam().error + "bad.pdb\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(dir.read("Places.csv"), "old\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"Places.csv", "bad.pdb"}));
}

// One location, so 206 bytes. Constants at this level in one source file are built in the order
// they are written: placesDb has to stay above placesSize, which measures it.
const std::string placesDb = database("Places", {record({})});
const auto placesSize = static_cast<std::uint32_t>(placesDb.size());
const std::string tooShort = "Error: file too short for a Quilo database: ";
const std::string pastEnd = "Error: location records start past the end of the file: ";

// The 81-byte file ends one byte before the first entry's four-byte offset is complete, 78 + 4 =
// 82. With an offset of 206 - 24 + 1 = 183 the locations would start at 207, one past the end. The
// largest offset plus 24 would wrap to 23 in 32 bits and seem to lie inside the file, so it must
// be refused as well.
INSTANTIATE_TEST_SUITE_P(
    quilodump, BadFileTest,
    ::testing::Values(
        BadFileCase{.name = "empty file", .bytes = "", .error = tooShort},
        BadFileCase{.name = "header only", .bytes = placesDb.substr(0, 78), .error = tooShort},
        BadFileCase{.name = "81 bytes", .bytes = placesDb.substr(0, 81), .error = tooShort},
        BadFileCase{.name = "offset one past end",
                    .bytes = withFirstOffset(placesDb, static_cast<std::uint32_t>(placesSize - pdb::leadingBytes + 1)),
                    .error = pastEnd},
        BadFileCase{.name = "offset far past end", .bytes = withFirstOffset(placesDb, 0x00010000), .error = pastEnd},
        BadFileCase{.name = "largest offset", .bytes = withFirstOffset(placesDb, 0xFFFFFFFF), .error = pastEnd}),
    testutil::byName);

TEST_F(quilodumpDriver, RecordsStartingAtEndOfFileGiveEmptyCsv)
{
    // 206 - 24 = 182 puts the locations exactly at the end of the file. That is still allowed,
    // unlike 183 in the bad files: a CSV is made, empty, and the one location counted is told as
    // missing.
    dir.write("db.pdb", withFirstOffset(placesDb, static_cast<std::uint32_t>(placesSize - pdb::leadingBytes)));
    EXPECT_EQ(dump({"db.pdb"}), 1);
    EXPECT_EQ(dir.read("Places.csv"), "");
    EXPECT_EQ(err.str(), banner + extracting("Places") + "Error: file truncated, 1 of 1 locations missing: db.pdb\n");
}

// Five places, P0 to P4, and the lines they give.
std::vector<pdb::LocationRecord> fivePlaces()
{
    std::vector<pdb::LocationRecord> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(record({.name = "P" + std::to_string(i)}));
    return records;
}
// 5 locations and 3 leading records, 8 in the header's count: 78 + 64 + 2 + 24 + 350 = 518 bytes.
// The cut cases below take bytes off its end or change its count.
const std::string fiveDb = database("Places", fivePlaces());

// The expected CSV when the first n places survive; 0 gives an empty text.
std::string placeLines(std::size_t n)
{
    std::string lines;
    for (std::size_t i = 0; i < n; ++i)
        lines += "P" + std::to_string(i) + homeRest;
    return lines;
}

// bytesLess must not exceed the file's size of 518: the subtraction would wrap and the whole file
// would come back uncut.
std::string cut(std::size_t bytesLess) { return fiveDb.substr(0, fiveDb.size() - bytesLess); }

struct CutCase {
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string bytes;
    int status;
    std::string errors;  // after the extracting line
    std::string csv;
};

class CutDatabaseTest : public DumpTest, public ::testing::WithParamInterface<CutCase> {};

// Whatever the file holds is written; every location the header counts and
// the file lacks is told, with status 1.
TEST_P(CutDatabaseTest, HeldRecordsWrittenMissingOnesTold)
{
    dir.write("cut.pdb", GetParam().bytes);
    EXPECT_EQ(dump({"cut.pdb"}), GetParam().status);
    EXPECT_EQ(out.str(), saved("Places.csv"));
    EXPECT_EQ(err.str(), banner + extracting("Places") + GetParam().errors);
    EXPECT_EQ(dir.read("Places.csv"), GetParam().csv);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"Places.csv", "cut.pdb"}));
}

const std::string incomplete = "Error: file truncated, its last record is incomplete: cut.pdb\n";

// n is the number lost and of the number the header promises, both without the leading records.
// The message uses the plural even for one.
std::string missing(int n, int of)
{
    return "Error: file truncated, " + std::to_string(n) + " of " + std::to_string(of) +
           " locations missing: cut.pdb\n";
}

// Missing is the header's count less 3, less the whole records held. A count of 10 promises 7, of
// which 5 are there: 2 of 7 missing. 65535 promises 65532, so 65527 are missing. A count that is
// too small is no error and hides nothing: all 5 places are still written with status 0, even for
// a count of 0, below the leading records.
INSTANTIATE_TEST_SUITE_P(
    quilodump, CutDatabaseTest,
    ::testing::Values(CutCase{.name = "intact", .bytes = fiveDb, .status = 0, .errors = "", .csv = placeLines(5)},
                      CutCase{.name = "cut on a record boundary",
                              .bytes = cut(2 * pdb::recordSize),
                              .status = 1,
                              .errors = missing(2, 5),
                              .csv = placeLines(3)},
                      CutCase{.name = "cut before the last record",
                              .bytes = cut(pdb::recordSize),
                              .status = 1,
                              .errors = missing(1, 5),
                              .csv = placeLines(4)},
                      CutCase{.name = "header, record list and leading records only",
                              .bytes = cut(5 * pdb::recordSize),
                              .status = 1,
                              .errors = missing(5, 5),
                              .csv = ""},
                      CutCase{.name = "cut inside a record",
                              .bytes = cut(pdb::recordSize + 30),
                              .status = 1,
                              .errors = incomplete + missing(2, 5),
                              .csv = placeLines(3)},
                      CutCase{.name = "cut one byte short",
                              .bytes = cut(1),
                              .status = 1,
                              .errors = incomplete + missing(1, 5),
                              .csv = placeLines(4)},
                      CutCase{.name = "count larger than the list",
                              .bytes = withRecordCount(fiveDb, 10),
                              .status = 1,
                              .errors = missing(2, 7),
                              .csv = placeLines(5)},
                      CutCase{.name = "count smaller than the list",
                              .bytes = withRecordCount(fiveDb, 5),
                              .status = 0,
                              .errors = "",
                              .csv = placeLines(5)},
                      CutCase{.name = "count below the leading records",
                              .bytes = withRecordCount(fiveDb, 0),
                              .status = 0,
                              .errors = "",
                              .csv = placeLines(5)},
                      CutCase{.name = "largest count",
                              .bytes = withRecordCount(fiveDb, 0xFFFF),
                              .status = 1,
                              .errors = missing(65527, 65532),
                              .csv = placeLines(5)},
                      CutCase{.name = "count larger, file cut inside a record",
                              .bytes = withRecordCount(cut(10), 10),
                              .status = 1,
                              .errors = incomplete + missing(3, 7),
                              .csv = placeLines(4)}),
    testutil::byName);

// A header that says 53 records over a file that holds 33: 20 places lost.
TEST_F(quilodumpDriver, FiftyLocationsCutToThirty)
{
    const std::string whole = database("Places", std::vector<pdb::LocationRecord>(50, record({})));
    // 20 whole records of 70 bytes are taken away, so the cut falls on a boundary and no
    // incomplete record is reported, only the missing ones.
    dir.write("cut.pdb", whole.substr(0, whole.size() - 20 * pdb::recordSize));
    EXPECT_EQ(dump({"cut.pdb"}), 1);
    EXPECT_EQ(err.str(), banner + extracting("Places") + missing(20, 50));
    EXPECT_EQ(dir.read("Places.csv"), repeat(30, homeLine));
}

TEST_F(quilodumpDriver, DirectoryIsNotAnEmptyDatabase)
{
    // On some systems a directory can be opened like a file and fails only when read. The failure
    // must be told as a read error and not be mistaken for an empty or too short file.
    std::filesystem::create_directory("folder.pdb");
    EXPECT_EQ(dump({"folder"}), 1);
    EXPECT_EQ(err.str(), banner + "Error: could not read folder.pdb\n");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"folder.pdb"});
}

TEST_F(quilodumpDriver, MissingDatabase)
{
    EXPECT_EQ(dump({"nothing"}), 1);
    EXPECT_EQ(err.str(), banner + "\nError: could not find nothing.pdb\n");
    EXPECT_EQ(out.str(), "");
}

// The limit of 99 characters applies to the name with its extension. 95 + 4 = 99 is accepted and
// fails only because there is no such file; 96 + 4 = 100 is refused before any search.
TEST_F(quilodumpDriver, NameMustFitWithExtension)
{
    const std::string fits(95, 'd');
    EXPECT_EQ(dump({fits}), 1);
    EXPECT_EQ(err.str(), banner + "\nError: could not find " + fits + ".pdb\n");

    const std::string longer(96, 'd');
    EXPECT_EQ(dump({longer}), 1);
    EXPECT_EQ(err.str(), banner + "Error: file name longer than 99 characters: " + longer + ".pdb\n");

    // An answer typed at the prompt is held to the same limit. It already ends in .pdb, and the
    // message shows the extension once, so it is not added a second time.
    const std::string answer(100, 'd');
    EXPECT_EQ(dump({}, answer + ".pdb\n"), 1);
    EXPECT_EQ(err.str(), banner + prompt + "Error: file name longer than 99 characters: " + answer + ".pdb\n");
}

TEST_F(quilodumpDriver, CsvThatIsADirectoryCannotBeCreated)
{
    dir.write("db.pdb", placesDb);
    // A directory in the CSV's place makes creating the file fail on any system, whatever the
    // user's rights, which a write-protected file would not do.
    std::filesystem::create_directory("Places.csv");
    EXPECT_EQ(dump({"db.pdb"}), 1);
    EXPECT_EQ(out.str(), saved("Places.csv"));
    EXPECT_EQ(err.str(), banner + extracting("Places") + "Error: could not create Places.csv\n");
}

// ---- The real program

struct ArgsCase {
    friend void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
    std::string csvFile;  // empty when none is written
};

class ArgumentsTest : public ::testing::TestWithParam<ArgsCase> {};

// Runs the built program in a fresh directory with four databases. Each stored name differs from
// its file's name at least in case, so the CSV's name tells which database was opened; "Default"
// stands for QuiloData.pdb, the one used when no usable name is given.
TEST_P(ArgumentsTest, FormsAndDialogue)
{
    TempDir dir;
    dir.write("QuiloData.pdb", database("Default", {record({})}));
    dir.write("places.pdb", database("Places", {record({})}));
    dir.write("a.pdb", database("A", {record({})}));
    dir.write("x.pdb", database("X", {record({})}));
    const auto before = dir.list();

    const auto r = testutil::run(QUILODUMP_BIN, GetParam().args, dir.path(), {.input = GetParam().input});
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.err, GetParam().err);
    auto expectedFiles = before;
    // Help and failed searches must leave the directory as it was and the output stream empty.
    if (GetParam().csvFile.empty()) {
        EXPECT_EQ(r.out, "");
    } else {
        EXPECT_EQ(r.out, saved(GetParam().csvFile));
        EXPECT_EQ(dir.read(GetParam().csvFile), homeLine);
        expectedFiles.push_back(GetParam().csvFile);
        // dir.list() comes back sorted, so the added name has to be sorted into its place before
        // comparing.
        std::sort(expectedFiles.begin(), expectedFiles.end());
    }
    EXPECT_EQ(dir.list(), expectedFiles);
}

// A single argument starting with a dash or a slash prints the help with status 0, so an absolute
// path is not taken as a file. No argument, or more than one, leads to the prompt, and those
// arguments are then ignored. An empty or one-character answer means the default database,
// although a one-character argument is used as a name. A carriage return at the end of the answer
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    quilodump, ArgumentsTest,
    ::testing::Values(
        ArgsCase{.name = "help", .args = {"-h"}, .input = "", .status = 0, .err = banner + usage, .csvFile = ""},
        ArgsCase{
            .name = "any dash option", .args = {"-x"}, .input = "", .status = 0, .err = banner + usage, .csvFile = ""},
        ArgsCase{.name = "slash path asks for help",
                 .args = {"/data/places.pdb"},
                 .input = "",
                 .status = 0,
                 .err = banner + usage,
                 .csvFile = ""},
        ArgsCase{.name = "name",
                 .args = {"places"},
                 .input = "",
                 .status = 0,
                 .err = banner + extracting("Places"),
                 .csvFile = "Places.csv"},
        ArgsCase{.name = "name with extension",
                 .args = {"places.pdb"},
                 .input = "",
                 .status = 0,
                 .err = banner + extracting("Places"),
                 .csvFile = "Places.csv"},
        ArgsCase{.name = "one character name used",
                 .args = {"a"},
                 .input = "",
                 .status = 0,
                 .err = banner + extracting("A"),
                 .csvFile = "A.csv"},
        ArgsCase{.name = "no argument, input ended",
                 .args = {},
                 .input = "",
                 .status = 0,
                 .err = banner + prompt + extracting("Default"),
                 .csvFile = "Default.csv"},
        ArgsCase{.name = "no argument, empty answer",
                 .args = {},
                 .input = "\n",
                 .status = 0,
                 .err = banner + prompt + extracting("Default"),
                 .csvFile = "Default.csv"},
        ArgsCase{.name = "one character answer",
                 .args = {},
                 .input = "a\n",
                 .status = 0,
                 .err = banner + prompt + extracting("Default"),
                 .csvFile = "Default.csv"},
        ArgsCase{.name = "answer",
                 .args = {},
                 .input = "places\n",
                 .status = 0,
                 .err = banner + prompt + extracting("Places"),
                 .csvFile = "Places.csv"},
        ArgsCase{.name = "answer with crlf",
                 .args = {},
                 .input = "places\r\n",
                 .status = 0,
                 .err = banner + prompt + extracting("Places"),
                 .csvFile = "Places.csv"},
        ArgsCase{.name = "answer cut by end of input",
                 .args = {},
                 .input = "places",
                 .status = 0,
                 .err = banner + prompt + extracting("Places"),
                 .csvFile = "Places.csv"},
        ArgsCase{.name = "two arguments ask",
                 .args = {"a.pdb", "b"},
                 .input = "places\n",
                 .status = 0,
                 .err = banner + prompt + extracting("Places"),
                 .csvFile = "Places.csv"},
        ArgsCase{.name = "dash and more ask",
                 .args = {"-h", "x"},
                 .input = "",
                 .status = 0,
                 .err = banner + prompt + extracting("Default"),
                 .csvFile = "Default.csv"},
        ArgsCase{.name = "three arguments ask",
                 .args = {"x", "y", "z"},
                 .input = "x.pdb\n",
                 .status = 0,
                 .err = banner + prompt + extracting("X"),
                 .csvFile = "X.csv"},
        ArgsCase{.name = "answer not found",
                 .args = {},
                 .input = "missing\n",
                 .status = 1,
                 .err = banner + prompt + "\nError: could not find missing.pdb\n",
                 .csvFile = ""}),
    testutil::byName);

// A database named Zürich in the handheld's set, cut on a record boundary:
// a UTF-8 file name, the records held, the missing ones told, status 1.
TEST(quilodump, CutDatabaseWithAccentedName)
{
    TempDir dir;
    const std::string whole = database("Z\xfcrich", {record({}), record({.name = "Caf\xe9"}), record({})});
    // The third location is cut off whole, so the header still promises three while two are held.
    dir.write("cut.pdb", whole.substr(0, whole.size() - pdb::recordSize));
    const auto r = testutil::run(QUILODUMP_BIN, {"cut"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, saved("Z\xc3\xbcrich.csv"));
    EXPECT_EQ(r.err,
              banner + extracting("Z\xc3\xbcrich") + "Error: file truncated, 1 of 3 locations missing: cut.pdb\n");
    EXPECT_EQ(dir.read("Z\xc3\xbcrich.csv"), homeLine + "Caf\xc3\xa9" + homeRest);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"Z\xc3\xbcrich.csv", "cut.pdb"}));
}

// The same database whole: status 0 and nothing but the usual lines.
TEST(quilodump, IntactDatabaseWithAccentedName)
{
    TempDir dir;
    dir.write("db.pdb", database("\x80 Preise", {record({})}));
    const auto r = testutil::run(QUILODUMP_BIN, {"db"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, saved("\xe2\x82\xac Preise.csv"));
    EXPECT_EQ(r.err, banner + extracting("\xe2\x82\xac Preise"));
    EXPECT_EQ(dir.read("\xe2\x82\xac Preise.csv"), homeLine);
}

// The new CSV would be 5000 lines of 36 bytes, 180000 in all, and passes the limit of 100000 set
// for the child process. The write therefore fails midway, after part of the data has gone out.
TEST(quilodump, WriteFailureLeavesEarlierCsv)
{
    TempDir dir;
    std::vector<pdb::LocationRecord> records(5000, record({}));
    dir.write("db.pdb", database("Places", records));
    dir.write("Places.csv", "old\n");
    const auto r = testutil::run(QUILODUMP_BIN, {"db.pdb"}, dir.path(), {.input = "", .fileSizeLimit = 100000});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, saved("Places.csv"));
    EXPECT_EQ(r.err, banner + extracting("Places") + "Error: could not write Places.csv: File too large\n");
    // The old content must survive and, by the listing below, no partly written file may stay
    // behind.
    EXPECT_TRUE(sameBytes("old\n", dir.read("Places.csv")));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"Places.csv", "db.pdb"}));
}

// CSV -> database -> CSV -> database: the second database equals the first but
// for its two timestamps.
TEST(quilodump, LoopThroughBuilderKeepsDatabase)
{
    // The rows cover what the round trip could spoil: an apostrophe, a hyphen, a dot, a negative
    // elevation, a letter outside ASCII, both values of each flag, and positions in decimal
    // degrees as well as in degrees and minutes.
    const std::string csv =
        "Joe's Diner,32.7767,N,96.797,W,-12 m,6,W,3\n"
        "Fort-Worth,32.7555,N,97.3308,W,199 m,6,W,3\n"
        "Z\xc3\xbcrich,47.3769,N,8.5417,E,408 m,1,E,1\n"
        "St. Louis,38.627,N,90.1994,W,142 m,6,W,3\n"
        "Cape Point,34.357,S,18.497,E,238 m,2,E,0\n"
        "Home,38:7.38,N,77:2.19,W,17 m,5,W,4\n";
    TempDir first;
    TempDir second;
    first.write("places.csv", csv);

    auto r = testutil::run(QUILOPACK_BIN, {"places.csv", "Places"}, first.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string original = first.read("Places.pdb");

    // Moved and renamed at once: the second directory has no trace of the first CSV, and the
    // export can be called Places.csv only through the name stored inside the database.
    std::filesystem::rename(first.file("Places.pdb"), second.file("backup.pdb"));
    r = testutil::run(QUILODUMP_BIN, {"backup.pdb"}, second.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string exported = second.read("Places.csv");
    for (const char* kept : {"Joe's Diner,", "Fort-Worth,", ",-12 m,", "Z\xc3\xbcrich,", "St. Louis,"})
        EXPECT_NE(exported.find(kept), std::string::npos) << kept << " in\n" << exported;

    r = testutil::run(QUILOPACK_BIN, {"Places.csv", "Places"}, second.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string rebuilt = second.read("Places.pdb");

    // Bytes 36 to 43 are the creation and modification times.
    ASSERT_GE(rebuilt.size(), 44u);
    // The two builds may run at different seconds, so these eight bytes are taken from the first
    // database. The size check before it is needed because replace would throw on a shorter text.
    rebuilt.replace(36, 8, original.substr(36, 8));
    EXPECT_TRUE(sameBytes(original, rebuilt));
}

// Database -> CSV -> database: every byte the handheld's set defines, in
// names and the free-text elevation, comes back as it was stored.
TEST(quilodump, LoopKeepsEveryDefinedByte)
{
    std::string defined;
    for (int byte = 0x20; byte < 0x100; ++byte) {
        // Left out are the comma, which ends a field, the delete byte, and the five values the set
        // does not define. Of the 224 values from 0x20 up, 217 remain.
        if (byte != ',' && byte != 0x7F && byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
            defined += static_cast<char>(byte);
    }
    std::vector<pdb::LocationRecord> records;
    // 17 bytes to a name leave room for the terminating zero in the 18-byte field. 217 bytes make
    // 13 records, the last with 13 characters, since substr stops at the end of the text.
    for (std::size_t at = 0; at < defined.size(); at += 17)
        records.push_back(record({.name = defined.substr(at, 17),
                                  .elev = "\xb1"
                                          "3 m \x80"}));
    TempDir dir;
    const std::string original = database("Places", records);
    dir.write("backup.pdb", original);
    auto r = testutil::run(QUILODUMP_BIN, {"backup.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("Places.csv")
                  .find(",\xc2\xb1"
                        "3 m \xe2\x82\xac,"),
              std::string::npos);  // written as UTF-8
    r = testutil::run(QUILOPACK_BIN, {"Places.csv", "Places", "n", "n"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    const std::string rebuilt = dir.read("Places.pdb");
    // The comparison begins at the first location. The header and leading records are not expected
    // to match, as database() in this file fills most of them with zeros; the sizes must match, so
    // that both parts start at the same place.
    const std::size_t recordsStart = original.size() - records.size() * pdb::recordSize;
    ASSERT_EQ(rebuilt.size(), original.size());
    EXPECT_TRUE(sameBytes(original.substr(recordsStart), rebuilt.substr(recordsStart)));
}

// CSV -> database -> CSV: UTF-8 lines whose characters the set holds come back
// as they were written, a byte-order mark and CR LF line ends aside.
TEST(quilodump, LoopKeepsUtf8Text)
{
    // The last line's name is 17 letters of two bytes each, 34 bytes in UTF-8 but 17 in the
    // handheld's set. It fits its field only if the length is measured after conversion.
    const std::string csv =
        "Z\xc3\xbcrich,47:22.614,N,8:32.502,E,408 m,1,E,2\n"
        "Caf\xc3\xa9 de Flore,48:51.25,N,2:19.97,E,35 m,1,E,2\n"
        "\xc3\x91"
        "and\xc3\xba,34:36.0,S,58:22.0,W,,3,W,0\n"
        "\xc3\x98resund \xc2\xb1\xc2\xbd,55:34.0,N,12:49.0,E,\xe2\x80\x93"
        "5 m,1,E,2\n"
        "\xe2\x82\xac \xe2\x80\x9cQ\xe2\x80\x9d \xe2\x80\x98s\xe2\x80\x99,1:0.0,N,2:0.0,E,,0,E,0\n"
        "\xc3\x80\xc3\x81\xc3\x82\xc3\x83\xc3\x84\xc3\x85\xc3\x86\xc3\x87\xc3\x88\xc3\x89\xc3\x8a\xc3\x8b"
        "\xc3\x8c\xc3\x8d\xc3\x8e\xc3\x8f\xc3\x90,1:0.0,N,2:0.0,E,,0,E,0\n";
    // A second form of the same text, with a UTF-8 byte-order mark in front and CR LF in place of
    // each line feed, built from csv so that the two cannot drift apart.
    std::string spreadsheet = "\xef\xbb\xbf";
    // Relies on csv ending in a line feed: a last line without one would be left out.
    for (std::size_t at = 0, end; (end = csv.find('\n', at)) != std::string::npos; at = end + 1)
        spreadsheet += csv.substr(at, end - at) + "\r\n";
    for (const std::string& input : {csv, spreadsheet}) {
        TempDir dir;
        dir.write("places.csv", input);
        auto r = testutil::run(QUILOPACK_BIN, {"places.csv", "Places", "n", "y"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
        // The export gets a directory of its own, as the CSV lands wherever the program runs, and
        // so stays apart from the places.csv it is compared with. The relative path to the
        // database starts with a dot and so is not taken for a request for help.
        std::filesystem::create_directory(dir.file("export"));
        r = testutil::run(QUILODUMP_BIN, {"../Places.pdb"}, dir.file("export"));
        ASSERT_EQ(r.status, 0) << r.err;
        // Both inputs are compared with csv and not with input: the export has neither a
        // byte-order mark nor carriage returns.
        EXPECT_TRUE(sameBytes(csv, dir.read("export/Places.csv")));
    }
}

}  // namespace
