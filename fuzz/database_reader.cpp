// quilodump's database reading and record formatting over arbitrary bytes.
#include "database.h"
#include "pdb.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t fieldsPerLine = 9;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Nine fields, and no byte a CSV line cannot hold.
bool isCsvLine(std::string_view line)
{
    std::size_t commas = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return false;
        commas += c == ',';
    }
    return commas == fieldsPerLine - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream db(std::string(reinterpret_cast<const char*>(data), size));
    std::string storedName;
    RecordCount count;
    if (findRecords(db, storedName, count) != DatabaseError::none)
        return 0;
    check(storedName.size() <= sizeof(pdb::PDBHeader::name) && storedName.find('\0') == std::string::npos);

    // Every whole record after the start becomes one line; a part record only a report.
    const auto recordBytes = size - static_cast<std::size_t>(db.tellg());
    check(count.held == recordBytes / pdb::recordSize);
    std::ostringstream csv;
    const DatabaseError copied = copyRecords(db, csv);
    check(copied == (recordBytes % pdb::recordSize == 0 ? DatabaseError::none : DatabaseError::truncated));
    const std::string lines = csv.str();
    check(lines.empty() || lines.back() == '\n');
    check(static_cast<std::size_t>(std::ranges::count(lines, '\n')) == recordBytes / pdb::recordSize);
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        check(isCsvLine(std::string_view(lines).substr(start, end - start)));
        start = end + 1;
    }
    return 0;
}
