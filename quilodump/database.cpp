#include "database.h"

#include "formatter.h"
#include "pdb.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t offsetSize = 4;  // the first list entry's data offset
// Records read at a time: a few at first, so a small file costs little, then
// twice as many at each read up to the most.
constexpr std::size_t firstRecordsPerBlock = 16;
constexpr std::size_t recordsPerBlock = 4096;

enum class Read { complete, shortFile, error };

Read readFully(std::istream& db, void* data, std::size_t size)
{
    db.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    if (db.bad())
        return Read::error;
    return static_cast<std::size_t>(db.gcount()) == size ? Read::complete : Read::shortFile;
}

}  // namespace

DatabaseError findRecords(std::istream& db, std::string& storedName)
{
    pdb::PDBHeader header;
    std::array<pdb::Byte, offsetSize> firstOffset;
    Read read = readFully(db, &header, sizeof header);
    if (read == Read::complete)
        read = readFully(db, firstOffset.data(), firstOffset.size());
    if (read == Read::error)
        return DatabaseError::readFailed;
    if (read == Read::shortFile)
        return DatabaseError::tooShort;

    // The whole 32-bit offset, so databases past 64 KiB are read in full.
    const std::streamoff startRecord = std::streamoff{pdb::getlong(firstOffset.data())} + pdb::leadingBytes;
    const std::streamoff fileSize = db.seekg(0, std::ios::end).tellg();
    if (fileSize < 0)
        return DatabaseError::readFailed;
    if (startRecord > fileSize)
        return DatabaseError::startPastEnd;
    if (!db.seekg(startRecord))
        return DatabaseError::readFailed;
    storedName = pdb::fieldText(header.name);
    return DatabaseError::none;
}

DatabaseError copyRecords(std::istream& db, std::ostream& csv)
{
    std::vector<char> block(firstRecordsPerBlock * pdb::recordSize);
    pdb::LocationRecord rec;
    while (db && csv) {
        db.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (db.bad())
            return DatabaseError::readFailed;
        const auto got = static_cast<std::size_t>(db.gcount());
        for (std::size_t at = 0; at + pdb::recordSize <= got; at += pdb::recordSize) {
            std::memcpy(&rec, block.data() + at, pdb::recordSize);
            convertToCsv(rec, csv);
        }
        if (got % pdb::recordSize != 0)
            return DatabaseError::truncated;
        if (block.size() < recordsPerBlock * pdb::recordSize)
            block.resize(block.size() * 2);
    }
    return DatabaseError::none;
}
