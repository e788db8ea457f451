#include "database.h"

#include "formatter.h"
#include "pdb.h"
#include "stages.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace {

constexpr std::size_t offsetSize = 4;  // the first list entry's data offset
// Records read at a time into one buffer, and the room for CSV lines in
// another, where they gather until the next line might not fit and are then
// written as one block. Both are reused, so memory stays the same whatever the
// file's size, and small: each fresh page costs more than converting
// the records it holds. Every block but the last is at least the output
// file's own 64 KiB buffer, so it goes to the file without being copied there.
constexpr std::size_t recordsPerBlock = 512;
constexpr std::size_t csvBlockSize = 64 * 1024 + maxCsvLine;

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
    return DatabaseError::none;
}

DatabaseError copyRecords(std::istream& db, std::ostream& csv)
{
    // Left uninitialised: each read fills the records it returns, and each
    // line is written before it is sent, so a small file touches little of
    // either buffer.
    const auto recordStore = std::make_unique_for_overwrite<pdb::LocationRecord[]>(recordsPerBlock);
    const auto lineStore = std::make_unique_for_overwrite<char[]>(csvBlockSize);
    const std::span records(recordStore.get(), recordsPerBlock);
    const std::span lines(lineStore.get(), csvBlockSize);
    std::size_t used = 0;  // bytes of lines filled
    const auto writeLines = [&] {
        stages::enter(stages::Stage::write);
        csv.write(lines.data(), static_cast<std::streamsize>(used));
        used = 0;
        stages::enter(stages::Stage::convert);
    };
    while (db && csv) {
        stages::enter(stages::Stage::read);
        // Straight into the records: their bytes are the file's.
        db.read(reinterpret_cast<char*>(records.data()),
                static_cast<std::streamsize>(records.size() * pdb::recordSize));
        if (db.bad())
            return DatabaseError::readFailed;
        const auto got = static_cast<std::size_t>(db.gcount());
        stages::enter(stages::Stage::convert);
        for (const pdb::LocationRecord& rec : records.first(got / pdb::recordSize)) {
            if (lines.size() - used < maxCsvLine)
                writeLines();
            used = static_cast<std::size_t>(convertToCsv(rec, lines.data() + used) - lines.data());
        }
        if (got % pdb::recordSize != 0) {
            writeLines();
            return DatabaseError::truncated;
        }
    }
    writeLines();
    return DatabaseError::none;
}
