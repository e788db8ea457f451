#include "reader.h"

#include "bytescan.h"
#include "charset.h"
#include "degrees.h"
#include "input.h"
#include "number.h"
#include "pagebuffer.h"
#include "readstages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t fewRecords = 1024;  // a file holding more is given room for them all
// Records paged in at a time past fewRecords, about 280 KB: few calls, and
// little room paged in that a file's last records do not use.
constexpr std::size_t pagedRecords = 4096;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// A line is judged as UTF-8 by its first 780 pieces (65 520 bytes) at most;
// the rest of a longer line is read on as further lines.
constexpr std::size_t maxJoinedPieces = 780;
static_assert(CsvInput::padding >= LineFields::padding);

// A one-character field: its flag byte, or a report. Steps over the character
// and the comma after it, never past the end of the line.
std::size_t readFlag(Reader& r, const LineFields& line, std::size_t ptr, Field field, char one, char zero,
                     pdb::Byte& flag)
{
    const char ch = charset::upperAscii(line.at(ptr));
    if (ch == one)
        flag = 1;
    else if (ch == zero)
        flag = 0;
    else
        inputError(r, field, ch);
    return std::min(ptr + 2, line.size());
}

// Checks a number field, reporting its invalid character.
void checkNumber(Reader& r, Field field, std::string_view text)
{
    if (const auto invalid = invalidCharacter(text))
        inputError(r, field, *invalid);
}

// A coordinate as read for its rewriting: its degrees and millionths where
// the text gives them (see degreeParts), else its double.
struct Coordinate {
    DegreeParts micro;
    double value = invalidNumber;
};

// With decP: checks a coordinate field of size characters, as it stands in
// field and in the line's text at text, and returns the
// value to rewrite it with, or invalidNumber for none. A field read as above
// invalidNumber is rewritten even where it was reported, as of "0:x", which
// makes no difference to a run: a report stops it before the database is written.
Coordinate readCoordinate(Reader& r, Field which, const CoordinateField& field, const char* text, std::size_t size)
{
    if (!r.decP)
        return {};
    if (const DegreeParts micro = degreeParts(text, size); micro.degrees != noMicrodegrees)
        return {.micro = micro};
    const Number n = parseField(field, size);
    if (!n.valid)
        inputError(r, which, n.invalid);
    return {.micro = {}, .value = n.value};
}

// Rewrites a coordinate field in degree-minute form, where readCoordinate gave a value.
void convertCoordinate(CoordinateField& field, const Coordinate& c)
{
    if (c.micro.degrees != noMicrodegrees)
        formatMicrodegrees(c.micro, field);
    else if (c.value > invalidNumber)
        formatDM(c.value, field);
}

// A line the reader converted held characters the handheld lacks. Not an
// error: the line is kept and the database written.
void warnLacking(const Reader& r)
{
    if (r.report)
        return r.report(r, {.kind = LineProblem::Kind::lackingCharacters});
    r.out << "Warning in location: " << r.inputStr << " -- characters the handheld cannot show were stored as '?'.\n";
}

// Room for the next records: beyond fewRecords, room for all that are kept
// is taken once, and paged in pagedRecords at a time (see prefault).
void makeRoom(Reader& r)
{
    const std::size_t size = r.records.size();
    if (size < fewRecords) {
        r.recordsReady = fewRecords;
        return;
    }
    if (r.records.capacity() < pdb::maxLocations)
        r.records.reserve(pdb::maxLocations);
    const std::size_t end = std::min(size + pagedRecords, pdb::maxLocations);
    if (end > size)
        prefault(r.records.data() + size, (end - size) * sizeof(pdb::LocationRecord));
    r.recordsReady = end > size ? end : SIZE_MAX;
}

}  // namespace

LineFields::LineFields(std::string_view line) : size_(std::min(line.size(), maxLine))
{
    text_ = copy_.data();
    std::copy_n(line.begin(), size_, copy_.begin());
    std::fill_n(copy_.begin() + static_cast<std::ptrdiff_t>(size_), padding, '\0');
    findCommas();
}

LineFields::LineFields(std::string_view line, Padded) : text_(line.data()), size_(std::min(line.size(), maxLine))
{
    findCommas();
}

void LineFields::findCommas()
{
    // One mask for the whole line, where a search for each field's comma
    // takes a branch on its length, which varies from line to line. Commas
    // at or past size_ are the next line's. Bytes 64 on are scanned only in
    // the lines that reach them: up to 96 bytes are read, padding holds them.
    static_assert(maxLine <= 64 + 2 * bytescan::spanSize && padding >= 64 + 2 * bytescan::spanSize - maxLine);
    constexpr std::uint64_t all = ~std::uint64_t{0};
    commas_ = bytescan::anyOf64<bytescan::Scan, ','>(text_) & (size_ >= 64 ? all : ~(all << size_));
    if (size_ > 64) {
        const std::uint64_t late = bytescan::anyOf<bytescan::Scan, ','>(text_ + 64) |
                                   std::uint64_t{bytescan::anyOf<bytescan::Scan, ','>(text_ + 80)} << 16;
        lateCommas_ = late & ~(all << (size_ - 64));
    }
}

std::size_t LineFields::nextComma(std::size_t ptr) const
{
    constexpr std::uint64_t all = ~std::uint64_t{0};
    if (ptr < 64) {
        if (const std::uint64_t from = commas_ & (all << ptr); from != 0)
            return static_cast<std::size_t>(std::countr_zero(from));
        ptr = 64;
    }
    const std::uint64_t from = lateCommas_ & (all << (ptr - 64));
    return from != 0 ? 64 + static_cast<std::size_t>(std::countr_zero(from)) : size_;
}

void inputError(Reader& r, Field field, char ch)
{
    r.parseError = true;
    if (r.report)
        return r.report(r, {.kind = LineProblem::Kind::badCharacter, .field = field, .ch = ch});
    r.out << "Error in location: " << r.inputStr << " at character " << ch << '\n';
}

void errPrint(Reader& r)
{
    r.parseError = true;
    if (r.report)
        return r.report(r, {.kind = LineProblem::Kind::notEnoughFields});
    r.out << "Error in location: " << r.inputStr << " -- not enough fields.\n";
}

namespace {

// Stores the line split in fields; shown and lacking as for storeLine.
void storeFields(Reader& r, const LineFields& fields, std::string_view shown, bool lacking)
{
    r.inputStr = shown.ends_with('\n') ? shown.substr(0, shown.size() - 1) : shown;  // a piece ends at its line feed
    if (lacking)
        warnLacking(r);
    // The record is filled where it is kept; a line past the most that are
    // kept is still checked and counted.
    if (r.records.size() == r.recordsReady)
        makeRoom(r);
    const bool kept = r.records.size() < pdb::maxLocations;
    pdb::LocationRecord past;
    pdb::LocationRecord& rec = kept ? r.records.emplace_back() : (past = {});
    const auto drop = [&] {
        if (kept)
            r.records.pop_back();
        errPrint(r);
    };

    std::size_t size = 0;
    auto ptr = fields.moveField(0, rec.name, pdb::maxName);
    const char* text = ptr ? fields.data(*ptr) : nullptr;  // the field's text as it stands in the line
    if (ptr)
        ptr = fields.moveField(*ptr, rec.lat, pdb::maxCoordinate, size);
    if (!ptr)
        return drop();
    const Coordinate lat = readCoordinate(r, Field::lat, rec.lat, text, size);
    ptr = readFlag(r, fields, *ptr, Field::latns, 'N', 'S', rec.latns);

    text = fields.data(*ptr);
    ptr = fields.moveField(*ptr, rec.lon, pdb::maxCoordinate, size);
    if (!ptr)
        return drop();
    const Coordinate lon = readCoordinate(r, Field::lon, rec.lon, text, size);
    ptr = readFlag(r, fields, *ptr, Field::lonew, 'E', 'W', rec.lonew);
    // Both values are read before either is written: where a value is a
    // double, each waits on a chain of divisions, and the two run side by side.
    convertCoordinate(rec.lat, lat);
    convertCoordinate(rec.lon, lon);

    ptr = fields.moveField(*ptr, rec.elev, pdb::maxElevation);
    if (ptr) {
        text = fields.data(*ptr);
        ptr = fields.moveField(*ptr, rec.gmt, pdb::maxGmt, size);
    }
    if (!ptr)
        return drop();
    // Most offsets are plain numbers, told at once; the rest are read for their invalid character.
    if (!plainNumber(text, size))
        checkNumber(r, Field::gmt, std::string_view(rec.gmt.data(), size));
    ptr = readFlag(r, fields, *ptr, Field::gmtew, 'E', 'W', rec.gmtew);

    const std::string_view dls = fields.rest(*ptr);
    if (const auto value = readDls(dls))
        rec.dls = static_cast<pdb::Byte>(*value);
    else
        inputError(r, Field::dls, dls.empty() ? '\0' : dls.front());
    ++r.numberRecords;
    if (kept)
        ++r.firstBytes[static_cast<pdb::Byte>(rec.name[0])];
}

}  // namespace

void storeLine(Reader& r, std::string_view line) { storeLine(r, line, line, false); }

void storeLine(Reader& r, std::string_view line, LineFields::Padded padded)
{
    storeFields(r, LineFields(line, padded), line, false);
}

void storeLine(Reader& r, std::string_view line, std::string_view shown, bool lacking)
{
    storeFields(r, LineFields(line), shown, lacking);
}

namespace {

// A line holding bytes of 0x80 and above: converted when it is well-formed
// UTF-8, else taken as bytes of the handheld's set; then cut into pieces.
void storeEncodedLine(Reader& r, std::string_view line, charset::Handheld& h)
{
    if (!charset::isUtf8(line)) {
        for (std::size_t at = 0; at < line.size(); at += CsvInput::maxPiece)
            storeLine(r, line.substr(at, CsvInput::maxPiece));
        return;
    }
    // Converted first, then cut, so a piece holds maxPiece handheld characters;
    // each piece is reported as its UTF-8 text stands in the file.
    charset::fromUtf8(line, h);
    for (std::size_t at = 0; at < h.text.size(); at += CsvInput::maxPiece) {
        const std::size_t end = std::min(at + CsvInput::maxPiece, h.text.size());
        const std::size_t from = h.from[at];
        const std::size_t to = end < h.text.size() ? h.from[end] : line.size();
        bool lacking = false;
        for (std::size_t i = at; i < end; ++i)
            lacking = lacking || (h.text[i] == charset::missing && line[h.from[i]] != charset::missing);
        storeLine(r, std::string_view(h.text).substr(at, end - at), line.substr(from, to - from), lacking);
    }
}

// Stores every line of the file; false on a read error.
bool storeAllLines(std::istream& inFile, Reader& r)
{
    CsvInput lines(inFile);
    std::string_view piece;
    std::string line;
    charset::Handheld converted;
    bool first = true;
    std::size_t nextLine = 1;
    bool more = lines.next(piece);
    while (more) {
        const bool mark = first && piece.starts_with(byteOrderMark);
        first = false;
        r.lineNumber = nextLine;
        bool ended = lines.lineEnded();
        if (!mark && lines.ascii()) {
            storeLine(r, piece, LineFields::Padded{});
            nextLine += ended ? 1 : 0;
            more = lines.next(piece);
            continue;
        }
        // A line with other bytes is taken whole, as far as the pieces go.
        line.assign(piece);
        std::size_t joined = 1;
        bool whole = piece.size() < CsvInput::maxPiece || piece.back() == '\n';
        // Each turn reads the piece after; the one after the line is left in
        // piece for the outer loop.
        while ((more = lines.next(piece)) && !whole && joined < maxJoinedPieces) {
            line += piece;
            ++joined;
            whole = piece.size() < CsvInput::maxPiece || piece.back() == '\n';
            ended = lines.lineEnded();
        }
        if (mark)
            line.erase(0, byteOrderMark.size());
        storeEncodedLine(r, line, converted);
        nextLine += ended ? 1 : 0;
    }
    return !lines.failed();
}

}  // namespace

bool readLines(std::istream& inFile, Reader& r)
{
    r.numberRecords = pdb::leadingRecords;
    stagetimes::enter(readstages::parse);
    // The input's buffer is given back when this returns.
    return storeAllLines(inFile, r);
}
