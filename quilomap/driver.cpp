#include "driver.h"

#include "formats.h"
#include "inputfile.h"
#include "options.h"
#include "outputfile.h"
#include "place.h"
#include "sources.h"

#include <cstring>
#include <new>

#ifndef QUILO_VERSION
#define QUILO_VERSION "unknown"
#endif

namespace {

constexpr std::string_view program = "quilomap";
constexpr std::string_view version = QUILO_VERSION;
constexpr std::string_view standardInput = "standard input";
constexpr int usageError = 2;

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
    std::span<const pdb::LocationRecord> records;
};

// Reads every input, in order; false when any failed, every failure reported.
bool readInputs(const Options& o, std::istream& in, std::vector<Input>& inputs, std::ostream& err)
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
        if (const int error = isStdin ? 0 : input.file.open(file); error != 0) {
            fail(err, input.name, std::strerror(error));
            good = false;
            continue;
        }
        if (!readInput(input.name, input.file.bytes(), input.csvRecords, input.records, err))
            good = false;
    }
    return good;
}

// The places of the inputs' records, in order, one a call. A record whose
// position is wrong is reported with its input and its place among the
// input's records, and good is cleared.
NextPlace placesOf(const std::vector<Input>& inputs, std::ostream& err, bool& good)
{
    return [&inputs, &err, &good, f = std::size_t{0}, i = std::size_t{0}](Place& place) mutable {
        for (; f < inputs.size(); ++f, i = 0) {
            const Input& input = inputs[f];
            while (i < input.records.size()) {
                const pdb::LocationRecord& rec = input.records[i++];
                if (const auto p = placeOf(rec)) {
                    place = *p;
                    return true;
                }
                fail(err, input.name, "place " + std::to_string(i) + ": " + placeError(rec));
                good = false;
            }
        }
        return false;
    };
}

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

    std::vector<Input> inputs;
    if (!readInputs(o, in, inputs, err))
        return 1;

    const Format format = formatFor(o);
    const std::string creator = std::string(program) + " " + std::string(version);
    bool good = true;
    if (!o.output) {
        // What goes to standard output cannot be taken back: every place is
        // checked before the first is written.
        const NextPlace check = placesOf(inputs, err, good);
        for (Place unused; check(unused);) {}
        if (!good)
            return 1;
        writeMap(out, format, placesOf(inputs, err, good), creator);
        return out.flush() ? 0 : fail(err, "standard output", "could not be written");
    }
    // A file is written as the places are checked, and left uncommitted, so
    // that an earlier file stays as it was, when one is wrong.
    OutputFile file(*o.output);
    if (!file.isOpen())
        return fail(err, *o.output, "could not be created");
    writeMap(file.stream(), format, placesOf(inputs, err, good), creator);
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
