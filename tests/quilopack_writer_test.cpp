/*
 * Checks the bytes of a Palm database against images put together by hand. One helper calls the
 * writer's steps in file order, header, record list, then records, on a stream in memory, and the
 * tests compare the result with numbers worked out separately. The time is passed in, so the
 * images do not depend on the clock; only the last test reads it.
 */
#include "testutil.h"
#include "writer.h"

#include <chrono>
#include <sstream>

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error; the cast keeps the
// low byte.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// High byte first, whatever the machine's own order: 104 gives 0, 0, 0, 104.
std::string be32(std::uint32_t v)
{
    return bytes({int(v >> 24 & 255), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
}

std::string database(const std::string& name, const std::vector<pdb::LocationRecord>& records, std::uint32_t now)
{
    std::ostringstream out;
    // The three leading records are counted in the header and listed too, so both calls below must
    // get this sum, not the number of locations.
    const auto n = static_cast<std::uint16_t>(records.size() + 3);
    writeHeader(out, name, 1, "Data", "QuLo", n, now);
    writeRecordOffsets(out, n);
    writeRecords(out, records);
    return out.str();
}

// The header as the handheld expects it, built field by field.
std::string expectedHeader(const std::string& name, std::uint16_t n, std::uint32_t now)
{
    // The name field is 32 bytes filled up with zeros; a longer name would make the subtraction
    // wrap round.
    std::string h = name + std::string(32 - name.size(), '\0');
    h += bytes({0, 8, 0, 1}) + be32(now) + be32(now) + std::string(16, '\0') + "DataQuLo" + std::string(8, '\0');
    h += bytes({n >> 8, n & 255});
    return h;
}

TEST(quilopackWriter, EmptyDatabase)
{
    const std::uint32_t now = 0xE1020304;
    std::string expected = expectedHeader("Places", 3, now);
    // The list ends at 78 + 3 * 8 + 2 = 104. The leading records take 2, 8 and 14 bytes, so they
    // start at 104, 106 and 114 and end at 128.
    expected += be32(104) + be32(1) + be32(106) + be32(2) + be32(114) + be32(3);
    expected += std::string(2 + 24, '\0');
    EXPECT_TRUE(testutil::sameBytes(expected, database("Places", {}, now)));
    EXPECT_EQ(expected.size(), 128u);
}

TEST(quilopackWriter, OneLocation)
{
    pdb::LocationRecord rec{};
    std::copy_n("Home", 4, rec.name.begin());
    rec.latns = 1;
    rec.dls = 4;
    const std::uint32_t now = 0xE1000000;
    std::string expected = expectedHeader("QuiloData", 4, now);
    // One more list entry moves everything by 8 bytes: 104 becomes 112, and the location starts at
    // 136.
    expected += be32(112) + be32(1) + be32(114) + be32(2) + be32(122) + be32(3) + be32(136) + be32(4);
    expected += std::string(2 + 24, '\0');
    // The record goes out as it lies in memory, so its fields must add up to 70 bytes without
    // padding.
    expected += std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
    const std::string actual = database("QuiloData", {rec}, now);
    EXPECT_TRUE(testutil::sameBytes(expected, actual));
    EXPECT_EQ(actual.size(), 206u);
}

// Each location record follows the list, its two zero bytes and the leading
// records, in list order.
TEST(quilopackWriter, OffsetsPast65535UseAllFourBytes)
{
    const std::size_t locations = 900;
    const std::size_t n = pdb::leadingRecords + locations;
    const std::string db = database("Big", std::vector<pdb::LocationRecord>(locations), 0);
    const std::size_t firstLocation = pdb::headerSize + n * pdb::listEntrySize + pdb::listGapSize + pdb::leadingBytes;
    ASSERT_EQ(db.size(), firstLocation + locations * pdb::recordSize);
    for (std::size_t i = 0; i < locations; ++i) {
        const std::size_t k = pdb::leadingRecords + i + 1;  // the record's number, from 1
        const std::string entry = db.substr(pdb::headerSize + (k - 1) * pdb::listEntrySize, pdb::listEntrySize);
        ASSERT_EQ(entry, be32(static_cast<std::uint32_t>(firstLocation + i * pdb::recordSize)) +
                             be32(static_cast<std::uint32_t>(k)))
            << "entry " << k;
    }
    // Makes sure the test reaches beyond 16 bits: 7328 + 899 * 70 = 70258.
    EXPECT_GT(firstLocation + (locations - 1) * pdb::recordSize, 65535u);
}

// Records written in a given order, over more than one chunk, as the same
// records placed in that order.
TEST(quilopackWriter, WritesRecordsInTheOrderGiven)
{
    const std::size_t locations = 2500;
    std::vector<pdb::LocationRecord> records(locations);
    std::vector<pdb::RecordIndex> order(locations);
    for (std::uint32_t i = 0; i < locations; ++i) {
        const std::string name = std::to_string(i);
        std::copy(name.begin(), name.end(), records[i].name.begin());
        // So each record is used exactly once: i = 1 gives 7, and i = 358 gives 2506 - 2500 = 6.
        order[i] = static_cast<pdb::RecordIndex>((i * 7) % locations);  // 7 and 2500 have no common factor
    }
    std::vector<pdb::LocationRecord> placed;
    for (const pdb::RecordIndex i : order)
        placed.push_back(records[i]);
    std::ostringstream ordered;
    writeRecords(ordered, records, order);
    std::ostringstream asPlaced;
    writeRecords(asPlaced, placed);
    EXPECT_TRUE(testutil::sameBytes(asPlaced.str(), ordered.str()));
}

// The stamp lies between two readings of the system clock, counted from 1904-01-01.
TEST(quilopackWriter, ClockCountsFrom1904)
{
    using namespace std::chrono;
    // The system clock counts from 1970, so subtracting the earlier date adds the 66 years
    // between.
    const auto palmSeconds = [] {
        return duration_cast<seconds>(system_clock::now() - sys_days{year{1904} / January / 1}).count();
    };
    const auto before = palmSeconds();
    const std::uint32_t now = palmNow();
    const auto after = palmSeconds();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace
