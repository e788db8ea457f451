#include "driver.h"

#include "console.h"
#include "formatter.h"
#include "outputfile.h"
#include "pdb.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr std::string_view defaultDatabaseName = "QuiloData";
constexpr std::string_view buildTag = "Bld:330";

constexpr std::string_view banner = "Convert a Palm OS Quilo PDB database to a CSV format file.\n";
constexpr std::string_view usageText =
    "\nUsage: quilodump  \t\t\t -- Prompted input.\n"
    "Usage: quilodump  -h \t\t\t -- This help.\n"
    "Usage: quilodump <Quilo PDB file name>\n"
    "\nVersion ";
constexpr std::string_view askPdb = "\nEnter the name of the Quilo database file [.pdb]: ";
constexpr std::string_view extracting = "\nExtracting location data from Quilo database: ";
constexpr std::string_view dataSaved = "Data saved in file: ";
constexpr std::string_view couldNotFind = "\nError: could not find ";
constexpr std::string_view tooShort = "Error: file too short for a Quilo database: ";
constexpr std::string_view startPastEnd = "Error: location records start past the end of the file: ";
constexpr std::string_view truncated = "Error: file truncated, its last record is incomplete: ";

constexpr std::size_t offsetSize = 4;         // the first list entry's data offset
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

std::string_view messageFor(DatabaseError error)
{
    switch (error) {
    case DatabaseError::tooShort:
        return tooShort;
    case DatabaseError::startPastEnd:
        return startPastEnd;
    case DatabaseError::truncated:
        return truncated;
    default:
        return console::couldNotRead;
    }
}

int dump(std::istream& db, const std::string& pdbFile, std::ostream& out, std::ostream& err)
{
    std::string storedName;
    if (const DatabaseError error = findRecords(db, storedName); error != DatabaseError::none)
        return console::fail(err, messageFor(error), pdbFile);

    err << extracting << printableName(storedName) << "\n\n";
    const std::string csvFile = csvFileName(storedName);
    out << dataSaved << csvFile << '\n' << std::flush;

    if (isSameFile(pdbFile, csvFile))
        return console::fail(err, console::sameAsInput, csvFile);
    OutputFile csv(csvFile);
    if (!csv.isOpen())
        return console::fail(err, console::couldNotCreate, csvFile);
    const DatabaseError copied = copyRecords(db, csv.stream());
    if (copied == DatabaseError::readFailed)
        return console::fail(err, console::couldNotRead, pdbFile);
    if (!csv.commit(err))
        return 1;
    if (copied != DatabaseError::none)
        return console::fail(err, messageFor(copied), pdbFile);
    return 0;
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    err << banner;
    std::string pdbFile;
    if (args.size() == 1) {
        if (console::isOption(args[0])) {
            err << usageText << buildTag << '\n';
            return 0;
        }
        pdbFile = args[0];
    } else {
        err << askPdb << std::flush;
        pdbFile = console::answerOr(console::readAnswer(in), defaultDatabaseName);
    }
    pdbFile = console::withDefaultExtension(pdbFile, ".pdb");
    if (pdbFile.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, pdbFile);

    std::ifstream db(pdbFile, std::ios::binary);
    if (!db)
        return console::fail(err, couldNotFind, pdbFile);
    return dump(db, pdbFile, out, err);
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

std::string printableName(std::string_view storedName)
{
    std::string name(storedName);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return name;
}

std::string csvFileName(std::string_view storedName)
{
    const std::size_t separator = storedName.find_last_of("/\\");
    if (separator != std::string_view::npos)
        storedName.remove_prefix(separator + 1);
    return printableName(storedName) + ".csv";
}

int runQuilodump(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    return console::guarded(out, err, [&] { return run(args, in, out, err); });
}
