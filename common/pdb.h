// Layout of the location database: a Palm OS database file (PDB).
// All multi-byte numbers are big-endian.
//
// Header, 78 bytes:
//   offset size field
//        0   32 name               database name, zero-terminated, rest zero
//       32    2 flags              0x0008, the backup attribute
//       34    2 version            1
//       36    4 creationTime       seconds since 1904-01-01
//       40    4 modificationTime   same value
//       44    4 backupTime         0
//       48    4 modificationNumber 0
//       52    4 appInfoOffset      0
//       56    4 sortInfoOffset     0
//       60    4 type               "Data"
//       64    4 creator            "QuLo"
//       68    4 uniqueID           0
//       72    4 nextRecordID       0
//       76    2 numRecords         N, the three leading records included
//
// Then N list entries of 8 bytes (4-byte data offset, 1 attribute byte,
// 3-byte unique ID), two zero bytes, three leading zero records of 2, 8 and
// 14 bytes, and N - 3 location records of 70 bytes:
//   offset size field
//        0   18 name   at most 17 characters, zero-terminated
//       18   14 lat    at most 13 characters
//       32   14 lon    at most 13 characters
//       46   14 elev   at most 13 characters
//       60    6 gmt    at most 5 characters
//       66    1 latns  1 north, 0 south
//       67    1 lonew  1 east, 0 west
//       68    1 gmtew  1 east, 0 west
//       69    1 dls    0 to 6
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

namespace pdb {

using Byte = unsigned char;

struct PDBHeader {
    std::array<char, 32> name;
    std::array<Byte, 2> flags;
    std::array<Byte, 2> version;
    std::array<Byte, 4> creationTime;
    std::array<Byte, 4> modificationTime;
    std::array<Byte, 4> backupTime;
    std::array<Byte, 4> modificationNumber;
    std::array<Byte, 4> appInfoOffset;
    std::array<Byte, 4> sortInfoOffset;
    std::array<char, 4> type;
    std::array<char, 4> creator;
    std::array<Byte, 4> uniqueID;
    std::array<Byte, 4> nextRecordID;
    std::array<Byte, 2> numRecords;
};
static_assert(sizeof(PDBHeader) == 78);

struct LocationRecord {
    std::array<char, 18> name;
    std::array<char, 14> lat;
    std::array<char, 14> lon;
    std::array<char, 14> elev;
    std::array<char, 6> gmt;
    Byte latns;
    Byte lonew;
    Byte gmtew;
    Byte dls;
};
static_assert(sizeof(LocationRecord) == 70);

// Longest text each field of a location record holds: its width less the
// terminating zero. The DLS number is a byte from 0 to maxDls.
constexpr std::size_t maxName = sizeof(LocationRecord::name) - 1;
constexpr std::size_t maxCoordinate = sizeof(LocationRecord::lat) - 1;
constexpr std::size_t maxElevation = sizeof(LocationRecord::elev) - 1;
constexpr std::size_t maxGmt = sizeof(LocationRecord::gmt) - 1;
constexpr int maxDls = 6;
static_assert(maxName == 17 && maxCoordinate == 13 && maxElevation == 13 && maxGmt == 5);
static_assert(sizeof(LocationRecord::lon) == sizeof(LocationRecord::lat));

constexpr std::size_t headerSize = sizeof(PDBHeader);
constexpr std::size_t recordSize = sizeof(LocationRecord);
constexpr std::size_t listEntrySize = 8;
constexpr std::size_t listGapSize = 2;
constexpr std::array<std::size_t, 3> leadingRecordSizes{2, 8, 14};
constexpr std::size_t leadingRecords = leadingRecordSizes.size();
constexpr std::size_t leadingBytes =
    std::accumulate(leadingRecordSizes.begin(), leadingRecordSizes.end(), std::size_t{0});
constexpr std::size_t maxRecords = 65535;
constexpr std::size_t maxLocations = maxRecords - leadingRecords;
using RecordIndex = std::uint16_t;  // a location's place among the kept ones: numRecords is 16 bits
constexpr std::uint16_t backupFlag = 0x0008;
constexpr std::uint32_t palmEpochOffset = 2082844800;  // 1904-01-01 to 1970-01-01

// Where the latitude starts in a location record; the other offsets checked
// against the table at the top of this file.
constexpr std::size_t latOffset = offsetof(LocationRecord, lat);
static_assert(latOffset == 18 && offsetof(LocationRecord, lon) == 32 && offsetof(LocationRecord, elev) == 46);
static_assert(offsetof(LocationRecord, gmt) == 60 && offsetof(LocationRecord, dls) == 69);
static_assert(offsetof(PDBHeader, type) == 60);
static_assert(offsetof(PDBHeader, numRecords) == 76);

inline void setlong(Byte* l, std::uint32_t value)
{
    l[0] = static_cast<Byte>(value >> 24);
    l[1] = static_cast<Byte>(value >> 16);
    l[2] = static_cast<Byte>(value >> 8);
    l[3] = static_cast<Byte>(value);
}

inline void setshort(Byte* s, std::uint16_t value)
{
    s[0] = static_cast<Byte>(value >> 8);
    s[1] = static_cast<Byte>(value);
}

inline std::uint32_t getlong(const Byte* l)
{
    return std::uint32_t{l[0]} << 24 | std::uint32_t{l[1]} << 16 | std::uint32_t{l[2]} << 8 | l[3];
}

// The text of a fixed-width field: up to its terminating zero, never past its width.
template <std::size_t N>
std::string_view fieldText(const std::array<char, N>& field)
{
    // A library search (memchr), which takes many bytes a step.
    const char* zero = std::char_traits<char>::find(field.data(), N, '\0');
    return {field.data(), zero ? static_cast<std::size_t>(zero - field.data()) : N};
}

}  // namespace pdb
