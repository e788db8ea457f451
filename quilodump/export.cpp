#include "export.h"

#include "formatter.h"
#include "stages.h"

#include <memory>
#include <span>

namespace {

// The room for CSV lines, where they gather until the next line might not fit
// and are then written as one block. Reused, so memory stays the same whatever
// the file's size, and small: each fresh page costs more than converting the
// records it holds. Every block but the last is at least the output file's own
// 64 KiB buffer, so it goes to the file without being copied there.
constexpr std::size_t csvBlockSize = 64 * 1024 + maxCsvLine;

}  // namespace

DatabaseError copyRecords(std::istream& db, std::ostream& csv)
{
    // Left uninitialised: each line is written before it is sent, so a small
    // file touches little of the buffer.
    const auto lineStore = std::make_unique_for_overwrite<char[]>(csvBlockSize);
    const std::span lines(lineStore.get(), csvBlockSize);
    std::size_t used = 0;  // bytes of lines filled
    const auto writeLines = [&] {
        stages::enter(stages::Stage::write);
        csv.write(lines.data(), static_cast<std::streamsize>(used));
        used = 0;
        stages::enter(stages::Stage::convert);
    };
    stages::enter(stages::Stage::read);
    const DatabaseError error = readRecords(db, [&](std::span<const pdb::LocationRecord> records) {
        stages::enter(stages::Stage::convert);
        for (const pdb::LocationRecord& rec : records) {
            if (lines.size() - used < maxCsvLine)
                writeLines();
            used = static_cast<std::size_t>(convertToCsv(rec, lines.data() + used) - lines.data());
        }
        stages::enter(stages::Stage::read);
        return static_cast<bool>(csv);
    });
    writeLines();
    return error;
}
