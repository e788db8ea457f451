#include "driver.h"

#include "formats.h"
#include "inputfile.h"
#include "options.h"
#include "outputfile.h"
#include "place.h"
#include "recordwindows.h"
#include "sources.h"

#include <cstring>
#include <new>
#include <optional>

#ifndef QUILO_VERSION
#define QUILO_VERSION "unknown"
#endif

namespace {

constexpr std::string_view program = "quilomap";
constexpr std::string_view version = QUILO_VERSION;
constexpr std::string_view standardInput = "standard input";
constexpr int usageError = 2;
// What is read first of a file that may be a database read in part: more
// than its header, and little enough to be a few pages.
constexpr std::size_t firstBytes = 1 << 16;

constexpr std::string_view usage =
    "Usage: quilomap [-f gpx|kml|geojson] [-o FILE] FILE...\n"
    "Write the places of Quilo location databases and location CSV files as one\n"
    "GPX, KML or GeoJSON file, in the order given.\n"
    "\n"
    "  -f, --format FORMAT  gpx (the default), kml or geojson; without it, the\n"
    "                       extension of the -o file decides (.gpx, .kml,\n"
    "                       .geojson or .json)\n"
    "  -o, --output FILE    write FILE, which appears only when complete, in\n"
    "                       place of standard output\n"
    "  -h, --help           show this help and end\n"
    "      --version        show the version and end\n"
    "\n"
    "Each FILE is a location database or a location CSV file, told apart by\n"
    "content; - is standard input.\n";

int fail(std::ostream& err, std::string_view name, std::string_view message)
{
    err << program << ": " << name << ": " << message << '\n';
    return 1;
}

// One input: its bytes and the records found in them.
struct Input {
    std::string_view name;  // as messages give it
    InputFile file;
    std::vector<pdb::LocationRecord> csvRecords;
    Records records;
};

// Reads every input, in order; false when any failed, every failure
// reported. With inPart, a database in a regular file is read only as far as
// its first bytes, its records left where they lie.
bool readInputs(const Options& o, bool inPart, std::istream& in, std::vector<Input>& inputs, std::ostream& err)
{
    bool good = true;
    inputs.reserve(o.files.size());  // taken once: the places point into the inputs' records
    for (const std::string& file : o.files) {
        Input& input = inputs.emplace_back();
        const bool isStdin = file == "-";
        input.name = isStdin ? standardInput : std::string_view(file);
        if (isStdin && !input.file.read(in)) {
            fail(err, input.name, "could not be read");
            good = false;
            continue;
        }
        int error = isStdin ? 0 : input.file.open(file, inPart ? firstBytes : std::string::npos);
        if (error == 0 && kindOf(input.file.bytes()) != InputKind::database)
            error = input.file.readRest();
        if (error != 0) {
            fail(err, input.name, std::strerror(error));
            good = false;
            continue;
        }
        if (!readInput(input.name, input.file.bytes(), input.file.size(), input.csvRecords, input.records, err))
            good = false;
    }
    return good;
}

// The places of the inputs' records, in order, one a call. A record whose
// position is wrong is reported with its input and its place among the
// input's records, and good is cleared; so is a database that cannot be read
// to its end.
class Places {
public:
    Places(const std::vector<Input>& inputs, std::ostream& err, bool& good) : inputs_(inputs), err_(err), good_(good) {}

    bool operator()(Place& place)
    {
        for (;;) {
            while (i_ < batch_.size()) {
                const pdb::LocationRecord& rec = batch_[i_++];
                ++number_;
                if (const auto p = placeOf(rec)) {
                    place = *p;
                    return true;
                }
                fail(err_, name_, "place " + std::to_string(number_) + ": " + placeError(rec));
                good_ = false;
            }
            if (!nextBatch())
                return false;
        }
    }

private:
    // The next records: the next window of a database read in part, or the next input's.
    bool nextBatch()
    {
        i_ = 0;
        if (windows_) {
            batch_ = windows_->next();
            if (!batch_.empty())
                return true;
            if (const int error = windows_->failed(); error != 0) {
                fail(err_, name_, error < 0 ? truncatedMessage() : std::strerror(error));
                good_ = false;
            }
            windows_.reset();
        }
        if (next_ == inputs_.size())
            return false;
        const Input& input = inputs_[next_++];
        name_ = input.name;
        number_ = 0;
        batch_ = input.records.held;
        if (input.records.inFile())
            windows_.emplace(input.file, input.records.offset, input.records.count);
        return true;
    }

    const std::vector<Input>& inputs_;
    std::ostream& err_;
    bool& good_;
    std::size_t next_ = 0;  // the input after the current one
    std::string_view name_;
    std::optional<RecordWindows> windows_;
    std::span<const pdb::LocationRecord> batch_;
    std::size_t i_ = 0;       // in batch_
    std::size_t number_ = 0;  // of the record in its input, from 1
};

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        err << program << ": " << parsed.error << "\nTry 'quilomap --help' for more information.\n";
        return usageError;
    }
    const Options& o = parsed.options;
    if (o.help) {
        out << usage;
        return out.flush() ? 0 : fail(err, "standard output", "could not be written");
    }
    if (o.version) {
        out << program << ' ' << version << '\n';
        return out.flush() ? 0 : fail(err, "standard output", "could not be written");
    }

    // Writing over an input would lose it: refused before anything is read.
    if (o.output)
        for (const std::string& file : o.files)
            if (file != "-" && isSameFile(file, *o.output))
                return fail(err, *o.output, "is also an input file, which the map would replace");

    // A map file is written as its places are checked, so its databases can
    // be read a window at a time; standard output waits for every place.
    std::vector<Input> inputs;
    if (!readInputs(o, o.output.has_value(), in, inputs, err))
        return 1;

    const Format format = formatFor(o);
    const std::string creator = std::string(program) + " " + std::string(version);
    bool good = true;
    if (!o.output) {
        // What goes to standard output cannot be taken back: every place is
        // checked before the first is written.
        Places check(inputs, err, good);
        for (Place unused; check(unused);) {}
        if (!good)
            return 1;
        Places places(inputs, err, good);
        writeMap(out, format, std::ref(places), creator);
        return out.flush() ? 0 : fail(err, "standard output", "could not be written");
    }
    // A file is written as the places are checked, and left uncommitted, so
    // that an earlier file stays as it was, when one is wrong.
    OutputFile file(*o.output);
    if (!file.isOpen())
        return fail(err, *o.output, "could not be created");
    Places places(inputs, err, good);
    writeMap(file.stream(), format, std::ref(places), creator);
    if (!good)
        return 1;
    if (!file.commit())
        return fail(err, *o.output, "could not be written: " + file.error());
    return 0;
}

}  // namespace

int runQuilomap(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        return run(args, in, out, err);
    } catch (const std::bad_alloc&) {
        err << program << ": out of memory\n";
        return 1;
    }
}
