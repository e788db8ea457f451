#include "driver.h"

#include "formats.h"
#include "options.h"
#include "outputfile.h"
#include "place.h"
#include "sources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <unistd.h>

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

// The whole file, or the errno value that stopped reading it.
int readFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    constexpr std::size_t block = 1 << 18;
    int error = 0;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + block);
        const ssize_t n = ::read(fd, bytes.data() + had, block);
        bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

// Reads every input into records, in order, each input's first record's
// index in starts; false when any failed, every failure reported.
bool readInputs(const Options& o, std::istream& in, std::vector<pdb::LocationRecord>& records,
                std::vector<std::size_t>& starts, std::ostream& err)
{
    bool good = true;
    for (const std::string& file : o.files) {
        starts.push_back(records.size());
        std::string bytes;
        const bool isStdin = file == "-";
        if (isStdin) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) {
                good = fail(err, standardInput, "could not be read") == 0 && good;
                continue;
            }
        } else if (const int error = readFile(file, bytes); error != 0) {
            good = fail(err, file, std::strerror(error)) == 0 && good;
            continue;
        }
        good = readInput(isStdin ? standardInput : std::string_view(file), bytes, records, err) && good;
    }
    return good;
}

// The places of the records; false when any record's position is wrong,
// each such record reported with its input and its place among the input's records.
bool placesOf(const Options& o, const std::vector<pdb::LocationRecord>& records, const std::vector<std::size_t>& starts,
              std::vector<Place>& places, std::ostream& err)
{
    bool good = true;
    places.reserve(records.size());
    for (std::size_t f = 0; f < starts.size(); ++f) {
        const std::size_t end = f + 1 < starts.size() ? starts[f + 1] : records.size();
        const std::string_view name = o.files[f] == "-" ? standardInput : std::string_view(o.files[f]);
        for (std::size_t i = starts[f]; i < end; ++i) {
            PlaceOrError p = placeOf(records[i]);
            if (p.error.empty()) {
                places.push_back(p.place);
                continue;
            }
            fail(err, name, "place " + std::to_string(i - starts[f] + 1) + ": " + p.error);
            good = false;
        }
    }
    return good;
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

    std::vector<pdb::LocationRecord> records;
    std::vector<std::size_t> starts;
    std::vector<Place> places;
    if (!readInputs(o, in, records, starts, err) || !placesOf(o, records, starts, places, err))
        return 1;

    const Format format = formatFor(o);
    const std::string creator = std::string(program) + " " + std::string(version);
    if (!o.output) {
        writeMap(out, format, places, creator);
        return out.flush() ? 0 : fail(err, "standard output", "could not be written");
    }
    OutputFile file(*o.output);
    if (!file.isOpen())
        return fail(err, *o.output, "could not be created");
    writeMap(file.stream(), format, places, creator);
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
