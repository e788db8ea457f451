/*
 * Turns a GPX file into a CSV file, taking the file names and the GMT triple from the arguments
 * or, when there are none, by asking for them. run() checks each value before it goes on and opens
 * the input itself, so that convert() starts from settled values. convert() then scans the open
 * input into the output, which is committed only if the scan met no read error and was not
 * refused.
 */
#include "driver.h"

#include "charset.h"
#include "console.h"
#include "gpx/scanner.h"
#include "gpx/zonetriple.h"
#include "outputfile.h"

#include <fstream>
#include <string_view>

namespace {

constexpr std::string_view defaultGmt = "0,W,0";
// Longest GMT triple taken from the dialogue or the command line.
constexpr std::size_t maxGmtTriple = 99;
constexpr std::string_view buildTag = "Bld:330";

constexpr std::string_view banner = "Convert a EasyGPS GPX format file to Palm OS Quilo CSV format file.\n";
constexpr std::string_view usageText =
    "\nUsage: quiloway \t\t\t\t -- Prompted input.\n"
    "Usage: quiloway -h \t\t\t -- This help.\n"
    "Usage: quiloway <GPX input file name> <CSV output file name> [<GMT,E/W,DLS>]\n"
    "\nVersion ";
constexpr std::string_view askGpx = "\nEnter the name of the GPX location file [.gpx]: ";
constexpr std::string_view askCsv = "\nEnter the name of the Quilo CSV file (case preserved) [.csv]: ";
constexpr std::string_view askGmt = "\nEnter optional GMT triple (GMT offset,E/W,DLS number e.g 5,W,4): ";
constexpr std::string_view csvRequired = "CSV output file name required!";
constexpr std::string_view gmtTooLong = "Error: GMT triple longer than 99 characters: ";
constexpr std::string_view gmtRefused = "Error: GMT triple refused, ";

// A command line with only the two file names leaves gmt at its default, 0,W,0.
struct Job {
    std::string gpxFile;
    std::string csvFile;
    std::string gmt{defaultGmt};
};

// Gives 0 only when the scan result is ok. A result that is not ok, yet neither failed in reading
// nor was refused, still has its output committed and then gives 1.
int convert(const Job& job, std::ifstream& inFile, std::ostream& err)
{
    // Compared before the output is opened, since the input is still to be read.
    if (isSameFile(job.gpxFile, job.csvFile))
        return console::fail(err, console::sameAsInput, job.csvFile);
    OutputFile output(job.csvFile);
    if (!output.isOpen())
        return console::fail(err, console::couldNotCreate, job.csvFile);
    const ScanResult result = scanWaypoints(inFile, output.stream(), job.gmt, err);
    if (result.readFailed)
        return console::fail(err, console::couldNotRead, job.gpxFile);
    if (result.refused)
        return 1;
    if (!output.commit(err))
        return 1;
    return result.ok() ? 0 : 1;
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    out << banner;
    const bool dialogue = args.empty();
    // Only the first argument is tried as an option, and help ends with status 0 before any file
    // is opened.
    if (!dialogue && console::isOption(args[0])) {
        err << usageText << buildTag << '\n';
        return 0;
    }
    if (!dialogue && args.size() < 2)
        return console::fail(err, csvRequired);

    Job job;
    if (dialogue) {
        out << askGpx;
        job.gpxFile = console::readAnswer(in);
    } else {
        job.gpxFile = args[0];
        job.csvFile = args[1];
    }
    // The extension is added first, so that the length limit holds for the name that is opened.
    job.gpxFile = console::withDefaultExtension(job.gpxFile, ".gpx");
    if (job.gpxFile.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, job.gpxFile);
    // Opened before the next question, so that a dialogue ends here when the input cannot be
    // opened instead of asking on.
    std::ifstream inFile(job.gpxFile, std::ios::binary);
    if (!inFile)
        return console::fail(err, console::couldNotFind, job.gpxFile);

    if (dialogue) {
        out << askCsv;
        job.csvFile = console::readAnswer(in);
    }
    job.csvFile = console::withDefaultExtension(job.csvFile, ".csv");
    if (job.csvFile.size() > console::maxFileName)
        return console::fail(err, console::nameTooLong, job.csvFile);

    if (dialogue) {
        out << askGmt;
        // Put in upper case before the checks, so that 5,w,4 is judged and passed on as 5,W,4.
        job.gmt = charset::upperAscii(console::answerOr(console::readAnswer(in), defaultGmt));
    } else if (args.size() == 3) {
        job.gmt = charset::upperAscii(args[2]);
    }
    if (job.gmt.size() > maxGmtTriple)
        return console::fail(err, gmtTooLong, job.gmt);
    // A triple quilopack would refuse on every line is refused before anything is written.
    if (const std::string_view fault = zoneTripleFault(job.gmt); !fault.empty())
        return console::fail(err, std::string(gmtRefused) + std::string(fault) + ": ", job.gmt);
    out.flush();  // all that comes before the conversion, which may take long
    return convert(job, inFile, err);
}

}  // namespace

int runQuiloway(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    return console::guarded(run, args, in, out, err);
}
