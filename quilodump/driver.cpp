/*
 * Turns one database into a CSV file named after the name stored inside the database, not after
 * the input file. run() settles the input's name from the single argument or a prompt and opens
 * it; dump() then finds the records, builds the output name, copies and commits. Prompts, progress
 * and errors go to err, while out gets just the line that names the CSV file.
 */
#include "driver.h"

#include "charset.h"
#include "console.h"
#include "database.h"
#include "outputfile.h"
#include "stages.h"

#include <array>
#include <fstream>

namespace {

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
constexpr std::string_view databaseNotFound = "\nError: could not find ";
constexpr std::string_view tooShort = "Error: file too short for a Quilo database: ";
constexpr std::string_view startPastEnd = "Error: location records start past the end of the file: ";
constexpr std::string_view truncated = "Error: file truncated, its last record is incomplete: ";
constexpr std::string_view truncatedCount = "Error: file truncated, ";
constexpr std::string_view missingOf = " of ";
constexpr std::string_view locationsMissing = " locations missing: ";

std::string_view messageFor(DatabaseError error)
{
    switch (error) {
    case DatabaseError::tooShort:
        return tooShort;
    case DatabaseError::startPastEnd:
        return startPastEnd;
    case DatabaseError::truncated:
        return truncated;
    // Reached for readFailed; both callers rule out none before they ask.
    default:
        return console::couldNotRead;
    }
}

// "Error: file truncated, 20 of 50 locations missing: " for a database whose
// header counts more records than its file holds.
std::string missingMessage(const RecordCount& count)
{
    return std::string(truncatedCount) + std::to_string(count.missing()) + std::string(missingOf) +
           std::to_string(count.stated) + std::string(locationsMissing);
}

// findRecords() leaves db at the first record and copyRecords() reads on from there, so nothing
// between the two may read or seek db.
int dump(std::istream& db, const std::string& pdbFile, std::ostream& out, std::ostream& err)
{
    stages::enter(stages::Stage::read);
    std::string storedName;
    RecordCount count;
    if (const DatabaseError error = findRecords(db, storedName, count); error != DatabaseError::none)
        return console::fail(err, messageFor(error), pdbFile);

    err << extracting << printableName(storedName) << "\n\n";
    const std::string csvFile = csvFileName(storedName);
    out << dataSaved << csvFile << '\n' << std::flush;  // before the copy, which may take long

    // Comes before the output file is opened: the CSV name is taken from the database's contents,
    // so it can turn out to be the input file itself.
    if (isSameFile(pdbFile, csvFile))
        return console::fail(err, console::sameAsInput, csvFile);
    OutputFile csv(csvFile);
    if (!csv.isOpen())
        return console::fail(err, console::couldNotCreate, csvFile);
    const DatabaseError copied = copyRecords(db, csv.stream());
    // A read error returns before commit(). A truncated database goes on to it, so the whole
    // records ahead of the cut are still saved, and the error is reported afterwards.
    if (copied == DatabaseError::readFailed)
        return console::fail(err, console::couldNotRead, pdbFile);
    stages::enter(stages::Stage::write);
    if (!csv.commit(err))
        return 1;
    int status = 0;
    if (copied != DatabaseError::none)
        status = console::fail(err, messageFor(copied), pdbFile);
    // Tested apart from the cut above, since either can occur alone. A header that counts 50
    // records in a file ending inside the 31st gives both messages, the second with 20 of 50
    // missing.
    if (count.missing() > 0)
        status = console::fail(err, missingMessage(count), pdbFile);
    if (status == 0)
        stages::report(err);
    return status;
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    err << banner;
    std::string pdbFile;
    // With no argument, and equally with two or more, the name is asked for.
    if (args.size() == 1) {
        if (console::isOption(args[0])) {
            err << usageText << buildTag << '\n';
            return 0;
        }
        pdbFile = args[0];
    } else {
        err << askPdb;
        pdbFile = console::answerOr(console::readAnswer(in), console::defaultDatabaseName);
    }
    pdbFile = console::withDefaultExtension(pdbFile, ".pdb");
    // Measured after the extension is added, so an added ".pdb" counts towards the limit.
    if (pdbFile.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, pdbFile);

    std::ifstream db(pdbFile, std::ios::binary);
    if (!db)
        return console::fail(err, databaseNotFound, pdbFile);
    return dump(db, pdbFile, out, err);
}

}  // namespace

std::string printableName(std::string_view storedName)
{
    std::string name;
    for (const char c : storedName) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // pass for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            name += '_';
            continue;
        }
        std::array<char, charset::maxUtf8Bytes> utf8;
        name.append(utf8.data(), charset::toUtf8(byte, utf8.data()));
    }
    return name;
}

std::string csvFileName(std::string_view storedName)
{
    // Both separators count on every platform, and the last of either kind wins: "a/b\c" becomes
    // "c.csv".
    const std::size_t separator = storedName.find_last_of("/\\");
    if (separator != std::string_view::npos)
        storedName.remove_prefix(separator + 1);
    return printableName(storedName) + ".csv";
}

int runQuilodump(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    return console::guarded(run, args, in, out, err);
}
