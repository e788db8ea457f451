/*
 * Tells inputs apart by their bytes and finds the location records in them. readInput asks kindOf,
 * then passes a database to readDatabase, which lays a ViewBuffer stream over the bytes so that
 * findRecords can locate the records, or a CSV file to readCsv, which has readLines build them.
 * Problems go to err through fail or the reader's report callback, and the result is then false.
 * The records handed back are views into the caller's bytes or csvRecords, so those must outlive
 * them.
 */
#include "sources.h"

#include "database.h"
#include "reader.h"

#include <algorithm>
#include <array>
#include <istream>
#include <streambuf>

namespace {

constexpr std::string_view program = "quilomap: ";
constexpr std::string_view databaseType = "Data";
constexpr std::string_view databaseCreator = "QuLo";

// A stream buffer that reads bytes where they lie, without a copy, and
// moves to any position in them, as the database reader does. The bytes may
// be the first of a larger file: its end is then at size, and a position
// past the bytes is kept, with nothing to read there.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view bytes, std::uint64_t size)
        : size_(static_cast<off_type>(size)), past_(static_cast<off_type>(bytes.size()))
    {
        char* begin = const_cast<char*>(bytes.data());  // only ever read
        setg(begin, begin, begin + bytes.size());
    }
    explicit ViewBuffer(std::string_view bytes) : ViewBuffer(bytes, bytes.size()) {}

protected:
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override
    {
        // The end is the whole file's size, not the end of the bytes held, so seeking from the end
        // gives true file positions.
        const off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? current() : size_;
        return seekpos(base + off, std::ios::in);
    }
    pos_type seekpos(pos_type pos, std::ios::openmode) override
    {
        if (pos < 0 || pos > size_)
            return pos_type(off_type(-1));
        const off_type held = egptr() - eback();
        // With 600 bytes held of a file of 5,000, seeking to 1,000 sets past_ to 1,000 and leaves
        // the get pointer at the end, so a read there finds nothing. Seeking to 200 sets past_
        // back to 600, which current() takes as "not past", and the get pointer gives the
        // position.
        past_ = std::max(off_type(pos), held);
        setg(eback(), eback() + std::min(off_type(pos), held), egptr());
        return pos;
    }

private:
    off_type current() const
    {
        const off_type held = egptr() - eback();
        return past_ > held ? past_ : gptr() - eback();
    }
    off_type size_;
    off_type past_;  // the position, where it lies past the bytes
};

// The result is always false, so that a caller can report and give up in one statement.
bool fail(std::ostream& err, std::string_view name, std::string_view message)
{
    err << program << name << ": " << message << '\n';
    return false;
}

std::string_view messageFor(DatabaseError error)
{
    switch (error) {
    case DatabaseError::tooShort:
        return "too short for a location database";
    case DatabaseError::startPastEnd:
        return "the location records start past the end of the file";
    case DatabaseError::truncated:
        return truncatedMessage();
    default:
        return "could not be read";
    }
}

bool readDatabase(std::string_view name, std::string_view bytes, std::uint64_t size, Records& records,
                  std::ostream& err)
{
    ViewBuffer view(bytes, size);
    std::istream db(&view);
    std::string storedName;
    RecordCount count;
    if (const DatabaseError error = findRecords(db, storedName, count); error != DatabaseError::none)
        return fail(err, name, messageFor(error));
    // This relies on findRecords leaving the stream at the first location record; the position may
    // lie past the bytes held.
    const auto start = static_cast<std::size_t>(db.tellg());
    // The file's full size is used, not the bytes held, so a file read only in part is still
    // checked to its end.
    if ((size - start) % pdb::recordSize != 0)
        return fail(err, name, messageFor(DatabaseError::truncated));
    // The stated count leaves out the leading records, so they are added back to show the number
    // the header itself gives.
    if (count.stated != count.held)
        return fail(err, name,
                    "inconsistent: its header counts " + std::to_string(count.stated + pdb::leadingRecords) +
                        " records, but it holds " + std::to_string(count.held) + " locations after the " +
                        std::to_string(pdb::leadingRecords) + " leading records");
    // The records are read where they lie: a record is bytes only, aligned as bytes are.
    static_assert(alignof(pdb::LocationRecord) == 1);
    records.offset = start;
    records.count = count.held;
    // When only the first bytes were read, held is not set here; its size then differs from a
    // count above zero, which is how inFile() knows to look in the file.
    if (bytes.size() == size)
        records.held = {reinterpret_cast<const pdb::LocationRecord*>(bytes.data() + start), count.held};
    return true;
}

std::string_view fieldName(Field field)
{
    // The names are indexed by the value of Field, so their order must follow the enumerators, and
    // a new field needs a name here.
    static constexpr std::array<std::string_view, 9> names{
        "name",      "latitude",   "latitude's hemisphere",  "longitude", "longitude's hemisphere",
        "elevation", "GMT offset", "GMT offset's direction", "DLS number"};
    return names[static_cast<std::size_t>(field)];
}

// A character as a message shows it: printable ASCII in quotes, any other byte by its code.
std::string shown(char ch)
{
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0)
        return "nothing";
    // A space is left out of the quoted range and shown as "byte 0x20", since it would be hard to
    // see between quotes.
    if (b > 0x20 && b < 0x7F)
        return std::string("'") + ch + "'";
    constexpr std::string_view hex = "0123456789ABCDEF";
    // The high four bits pick the first digit and the low four the second: 233 gives 14 and 9, so
    // "byte 0xE9".
    return std::string("byte 0x") + hex[b >> 4] + hex[b & 0xF];
}

std::string problemText(const LineProblem& problem)
{
    switch (problem.kind) {
    case LineProblem::Kind::notEnoughFields:
        return "not enough fields: a line holds nine, separated by commas";
    case LineProblem::Kind::lackingCharacters:
        return "warning: characters the handheld cannot show are written as '?'";
    case LineProblem::Kind::badCharacter:
        // Only a bad character goes on to the texts below, which depend on the field it stands in.
        break;
    }
    const std::string field(fieldName(problem.field));
    switch (problem.field) {
    case Field::latns:
        return "the " + field + " is " + shown(problem.ch) + ", not N or S";
    case Field::lonew:
    case Field::gmtew:
        return "the " + field + " is " + shown(problem.ch) + ", not E or W";
    case Field::dls:
        return "the DLS number is not 0 to 6: it starts with " + shown(problem.ch);
    default:
        return "the " + field + " holds " + shown(problem.ch) + ", which is not part of a number";
    }
}

bool readCsv(std::string_view name, std::string_view bytes, std::vector<pdb::LocationRecord>& records,
             std::ostream& err)
{
    ViewBuffer view(bytes);
    std::istream csv(&view);
    Reader r(err);
    r.sortP = false;
    r.decP = true;
    // Called while readLines runs, so at.lineNumber is the line the problem is on; warnings come
    // this way too.
    r.report = [&](const Reader& at, const LineProblem& problem) {
        err << program << name << ':' << at.lineNumber << ": " << problemText(problem) << '\n';
    };
    if (!readLines(csv, r))
        return fail(err, name, "could not be read");
    // The callback has already told of the problems line by line, so no further message is added.
    if (r.parseError)
        return false;
    // numberRecords includes the leading records, which the message takes off again to count
    // locations only. The check comes before the move, so a refused file leaves the caller's
    // vector untouched.
    if (r.numberRecords > pdb::maxRecords)
        return fail(err, name,
                    "too many locations for one database: " + std::to_string(r.numberRecords - pdb::leadingRecords) +
                        " (at most " + std::to_string(pdb::maxLocations) + ")");
    records = std::move(r.records);
    return true;
}

}  // namespace

std::string_view truncatedMessage() { return "truncated: its last record is incomplete"; }

InputKind kindOf(std::string_view bytes)
{
    constexpr std::size_t typeAt = offsetof(pdb::PDBHeader, type);
    // The length is tested first because substr throws when its start lies past the end.
    if (bytes.size() >= pdb::headerSize && bytes.substr(typeAt, databaseType.size()) == databaseType &&
        bytes.substr(offsetof(pdb::PDBHeader, creator), databaseCreator.size()) == databaseCreator)
        return InputKind::database;
    // Text holds no zero byte, so a single one rules out CSV. An empty input has none and counts
    // as CSV.
    return bytes.find('\0') == std::string_view::npos ? InputKind::csv : InputKind::neither;
}

bool readInput(std::string_view name, std::string_view bytes, std::uint64_t size,
               std::vector<pdb::LocationRecord>& csvRecords, Records& records, std::ostream& err)
{
    switch (kindOf(bytes)) {
    case InputKind::database:
        return readDatabase(name, bytes, size, records, err);
    case InputKind::csv:
        if (!readCsv(name, bytes, csvRecords, err))
            return false;
        // held is a view of csvRecords, so the caller must not resize or clear that vector while
        // the records are in use.
        records.held = csvRecords;
        records.count = csvRecords.size();
        return true;
    case InputKind::neither:
        break;
    }
    return fail(err, name, "neither a location database nor a location CSV file");
}
