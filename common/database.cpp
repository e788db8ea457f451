/*
 * Finds where a database's location records begin and how many whole ones follow. findRecords
 * reads from the stream's current position, which must be the start of the file, as its later
 * seeks are absolute. It sets storedName and count only after every check has passed, so an error
 * leaves them as they were.
 */
#include "database.h"

#include "pdb.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t offsetSize = 4;  // the first list entry's data offset

std::size_t getshort(const std::array<pdb::Byte, 2>& s) { return std::size_t{s[0]} << 8 | s[1]; }

enum class Read { complete, shortFile, error };

Read readFully(std::istream& db, void* data, std::size_t size)
{
    db.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    // Running out of bytes sets eof and fail but not bad, so the byte count below tells a short
    // file.
    if (db.bad())
        return Read::error;
    return static_cast<std::size_t>(db.gcount()) == size ? Read::complete : Read::shortFile;
}

}  // namespace

DatabaseError findRecords(std::istream& db, std::string& storedName, RecordCount& count)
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
    const std::streamoff startRecord =
        std::streamoff{pdb::getlong(firstOffset.data())} + static_cast<std::streamoff>(pdb::leadingBytes);
    const std::streamoff fileSize = db.seekg(0, std::ios::end).tellg();
    if (fileSize < 0)
        return DatabaseError::readFailed;
    if (startRecord > fileSize)
        return DatabaseError::startPastEnd;
    if (!db.seekg(startRecord))
        return DatabaseError::readFailed;
    storedName = pdb::fieldText(header.name);
    const std::size_t numRecords = getshort(header.numRecords);
    count.stated = numRecords > pdb::leadingRecords ? numRecords - pdb::leadingRecords : 0;
    // The check against fileSize above keeps this difference from going negative; the division
    // drops a partial last record.
    count.held = static_cast<std::size_t>(fileSize - startRecord) / pdb::recordSize;
    return DatabaseError::none;
}
