/*
 * Turns a CSV location file into a Palm OS database, steered by arguments or by prompts when there
 * are none. The run function fills a Job and opens the input, then hands both to build, which
 * reads and checks the whole file before it opens the output. Progress and prompts go to out,
 * while refusals and the usage text go to err. The exit status is 0 on success or help, and 1 when
 * lines were bad or the commit failed.
 */
#include "driver.h"

#include "console.h"
#include "outputfile.h"
#include "pdb.h"
#include "reader.h"
#include "sort.h"
#include "stages.h"
#include "writer.h"

#include <fstream>

namespace {

constexpr std::string_view dbType = "Data";
constexpr std::string_view creatorID = "QuLo";
constexpr std::uint16_t thisVersion = 1;
constexpr std::size_t maxDatabaseName = 12;
constexpr std::string_view buildTag = "Bld:402";

constexpr std::string_view banner = "Create a Quilo PDB database for Palm OS Quilo from a CSV format location file.\n";
constexpr std::string_view usageText =
    "\nUsage: quilopack \t\t\t\t -- Prompted input.\n"
    "Usage: quilopack -h \t\t\t -- This help.\n"
    "Usage: quilopack <CSV input file name> <PDB output file name>\n\t\t\t [<sort Y/N> [<decimal convert Y/N>]]\n"
    "\nVersion ";
constexpr std::string_view askCsv = "\nEnter the name of the CSV location file [.csv]: ";
constexpr std::string_view askPdb =
    "\nThe Quilo Database name and the .pdb file name will the same.\n"
    "Enter Quilo Database file name (case preserved -- 12 chars maximum) [.pdb]: ";
constexpr std::string_view askSort = "\nSort the database in ascending name order [y/n]: ";
constexpr std::string_view askConvert = "\nConvert ddd.ddd to ddd:mm.mmm [y/n]: ";
constexpr std::string_view fixErrors = "\nFix error(s) and run quilopack.exe again.\n";
constexpr std::string_view pdbRequired = "PDB output file name required!";
constexpr std::string_view tooManyLocations = "Error: too many locations for one database: ";

// The defaults count only on the command line, where the last two arguments may be left out; the
// dialogue overwrites both flags.
struct Job {
    std::string csvFile;
    std::string pdbFile;
    bool sortP = true;
    bool decP = true;
};

// Takes inFile already open; job.csvFile serves here only for the same-file check and for
// messages.
int build(const Job& job, std::ifstream& inFile, std::ostream& out, std::ostream& err)
{
    const OutputNames names = deriveNames(job.pdbFile);
    // Checked again although run checked the name as given: the derived one can be longer, as
    // "abc" becomes "abc.pdb".
    if (names.fileName.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, names.fileName);
    if (isSameFile(job.csvFile, names.fileName))
        return console::fail(err, console::sameAsInput, names.fileName);

    Reader reader(out);
    reader.sortP = job.sortP;
    reader.decP = job.decP;
    // False means that reading itself failed. Bad lines don't stop the reader, so they are all
    // reported before parseError is looked at below.
    if (!storeRecords(inFile, reader))
        return console::fail(err, console::couldNotRead, job.csvFile);
    if (reader.parseError) {
        out << fixErrors;
        return 1;
    }
    // The count starts at pdb::leadingRecords and goes on past the locations the reader keeps, so
    // the message can subtract the start and give the true number of locations.
    if (reader.numberRecords > pdb::maxRecords)
        return console::fail(err, tooManyLocations,
                             std::to_string(reader.numberRecords - pdb::leadingRecords) + " (at most " +
                                 std::to_string(pdb::maxLocations) + ")");

    stages::enter(stages::Stage::write);
    OutputFile output(names.fileName);
    if (!output.isOpen())
        return console::fail(err, console::couldNotCreate, names.fileName);
    // Narrowed only after the limit check above; the count includes the leading records.
    const auto numRecords = static_cast<std::uint16_t>(reader.numberRecords);
    // The order is that of the file: header, record offsets, then the records themselves.
    writeHeader(output.stream(), names.databaseName, thisVersion, dbType, creatorID, numRecords, palmNow());
    writeRecordOffsets(output.stream(), numRecords);
    writeRecords(output.stream(), reader.records, reader.order);
    if (!output.commit(err))
        return 1;
    stages::report(err);
    return 0;
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    out << banner;
    Job job;
    const bool dialogue = args.empty();
    if (!dialogue && console::isOption(args[0])) {
        err << usageText << buildTag << '\n';
        return 0;
    }

    if (dialogue) {
        out << askCsv;
        job.csvFile = console::readAnswer(in);
    } else {
        job.csvFile = args[0];
    }
    // Opened before anything is asked or checked about the output, so a missing input ends the
    // dialogue at its first question.
    job.csvFile = console::withDefaultExtension(job.csvFile, ".csv");
    if (job.csvFile.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, job.csvFile);
    // Unbuffered: the reader reads its blocks straight into its own page-aligned buffer.
    std::ifstream inFile;
    // Must come before open, since a standard library may ignore it on an open file.
    inFile.rdbuf()->pubsetbuf(nullptr, 0);
    inFile.open(job.csvFile, std::ios::binary);
    if (!inFile)
        return console::fail(err, console::couldNotFind, job.csvFile);

    if (dialogue) {
        out << askPdb;
        job.pdbFile = console::answerOr(console::readAnswer(in), console::defaultDatabaseName);
        out << askSort;
        job.sortP = console::isYes(console::readAnswer(in));
        out << askConvert;
        job.decP = console::isYes(console::readAnswer(in));
    } else {
        if (args.size() < 2)
            return console::fail(err, pdbRequired);
        job.pdbFile = args[1];
        if (args.size() >= 3)
            job.sortP = console::isYes(args[2]);
        if (args.size() == 4)
            job.decP = console::isYes(args[3]);
    }
    if (job.pdbFile.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, job.pdbFile);
    out.flush();  // all that comes before the build, which may take long
    return build(job, inFile, out, err);
}

}  // namespace

// The name runs from the last slash to the first dot after it, at most 12 characters; with no dot,
// find gives npos and the minimum is 12. "maps/My.Old.pdb" gives "My" and "maps/My.pdb".
OutputNames deriveNames(std::string_view pdbFile)
{
    const std::size_t slash = pdbFile.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view name = pdbFile.substr(start);
    name = name.substr(0, std::min(name.find('.'), maxDatabaseName));
    return {std::string(name), std::string(pdbFile.substr(0, start)) + std::string(name) + ".pdb"};
}

int runQuilopack(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    return console::guarded(run, args, in, out, err);
}
