#include "export.h"

#include "formatter.h"
#include "outputfile.h"
#include "pagebuffer.h"
#include "pdb.h"
#include "stages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The records are read in blocks of readSize bytes, from the page the first
// record is on, into a buffer that starts on a page: each read is then
// page-aligned in memory and in the file. The bytes of a record that a block
// cuts are moved before the next block, into the room carryRoom leaves there.
// The CSV lines gather in another buffer until a whole output block is full,
// which is written on its own, so the writes too stay page-aligned. Both
// buffers are reused, so memory stays the same whatever the file's size.
constexpr std::size_t readSize = 1 << 16;
constexpr std::size_t carryRoom = pageSize;
static_assert(carryRoom > pdb::recordSize && readSize >= pageSize);
constexpr std::size_t csvBlockSize = outputBlockSize + maxCsvLine;

}  // namespace

DatabaseError copyRecords(std::istream& db, std::ostream& csv)
{
    // From the start of the first record's page, where the stream can say where it is.
    std::size_t skip = 0;
    if (const std::streamoff at = db.tellg(); at > 0) {
        skip = static_cast<std::size_t>(at % static_cast<std::streamoff>(pageSize));
        if (skip != 0 && !db.seekg(at - static_cast<std::streamoff>(skip)))
            return DatabaseError::readFailed;
    }
    // Left uninitialised: each read fills what is converted, and each line is
    // written before it is sent, so a small file touches little of either buffer.
    PageBuffer input(carryRoom + readSize);
    PageBuffer output(csvBlockSize);
    char* const block = input.data() + carryRoom;
    char* const lines = output.data();
    const char* next = block + skip;  // the first record not yet converted
    std::size_t cut = 0;              // bytes of a record the last block ended in
    std::size_t used = 0;             // bytes of lines filled
    const auto writeLines = [&](std::size_t size) {
        stages::enter(stages::Stage::write);
        csv.write(lines, static_cast<std::streamsize>(size));
        std::memmove(lines, lines + size, used - size);
        used -= size;
        stages::enter(stages::Stage::convert);
    };
    while (db && csv) {
        stages::enter(stages::Stage::read);
        db.read(block, static_cast<std::streamsize>(readSize));
        if (db.bad())
            return DatabaseError::readFailed;
        const char* const end = std::max<const char*>(block + db.gcount(), next);
        stages::enter(stages::Stage::convert);
        for (; static_cast<std::size_t>(end - next) >= pdb::recordSize; next += pdb::recordSize) {
            if (used >= outputBlockSize)
                writeLines(outputBlockSize);
            used = static_cast<std::size_t>(convertToCsv(next, lines + used) - lines);
        }
        cut = static_cast<std::size_t>(end - next);
        std::memmove(block - cut, next, cut);
        next = block - cut;
    }
    writeLines(used);
    return db.eof() && cut != 0 ? DatabaseError::truncated : DatabaseError::none;
}
