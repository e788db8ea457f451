#include "reader.h"

#include "charset.h"
#include "input.h"
#include "number.h"
#include "sort.h"
#include "stages.h"

#include <algorithm>

namespace {

constexpr std::size_t fewRecords = 1024;  // a file holding more is given room for them all
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// A line is judged as UTF-8 by its first 780 pieces (65 520 bytes) at most;
// the rest of a longer line is read on as further lines.
constexpr std::size_t maxJoinedPieces = 780;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A one-character field: its flag byte, or a report. Steps over the character
// and the comma after it, never past the end of the line.
std::size_t readFlag(Reader& r, std::string_view line, std::size_t ptr, char one, char zero, pdb::Byte& flag)
{
    const char ch = upper(ptr < line.size() ? line[ptr] : '\0');
    if (ch == one)
        flag = 1;
    else if (ch == zero)
        flag = 0;
    else
        inputError(r, ch);
    return std::min(ptr + 2, line.size());
}

// Checks a number field, reporting its invalid character.
void checkNumber(Reader& r, std::string_view text)
{
    if (const auto invalid = invalidCharacter(text))
        inputError(r, *invalid);
}

// A line the reader converted held characters the handheld lacks. Not an
// error: the line is kept and the database written.
void warnLacking(const Reader& r)
{
    r.out << "Warning in location: " << r.inputStr << " -- characters the handheld cannot show were stored as '?'.\n";
}

}  // namespace

void inputError(Reader& r, char ch)
{
    r.out << "Error in location: " << r.inputStr << " at character " << ch << '\n';
    r.parseError = true;
}

void errPrint(Reader& r)
{
    r.out << "Error in location: " << r.inputStr << " -- not enough fields.\n";
    r.parseError = true;
}

void storeLine(Reader& r, std::string_view line) { storeLine(r, line, line, false); }

void storeLine(Reader& r, std::string_view line, std::string_view shown, bool lacking)
{
    r.inputStr = shown.ends_with('\n') ? shown.substr(0, shown.size() - 1) : shown;  // a piece ends at its line feed
    if (lacking)
        warnLacking(r);
    // The record is filled where it is kept; a line past the most that are
    // kept is still checked and counted.
    if (r.records.size() == fewRecords)
        r.records.reserve(pdb::maxLocations);
    const bool kept = r.records.size() < pdb::maxLocations;
    pdb::LocationRecord past;
    pdb::LocationRecord& rec = kept ? r.records.emplace_back() : (past = {});
    const auto drop = [&] {
        if (kept)
            r.records.pop_back();
        errPrint(r);
    };

    auto ptr = moveField(line, 0, rec.name, pdb::maxName);
    if (ptr)
        ptr = moveField(line, *ptr, rec.lat, pdb::maxCoordinate);
    if (!ptr)
        return drop();
    if (r.decP)
        checkNumber(r, pdb::fieldText(rec.lat));
    ptr = readFlag(r, line, *ptr, 'N', 'S', rec.latns);

    ptr = moveField(line, *ptr, rec.lon, pdb::maxCoordinate);
    if (!ptr)
        return drop();
    if (r.decP)
        checkNumber(r, pdb::fieldText(rec.lon));
    ptr = readFlag(r, line, *ptr, 'E', 'W', rec.lonew);

    ptr = moveField(line, *ptr, rec.elev, pdb::maxElevation);
    if (ptr)
        ptr = moveField(line, *ptr, rec.gmt, pdb::maxGmt);
    if (!ptr)
        return drop();
    checkNumber(r, pdb::fieldText(rec.gmt));
    ptr = readFlag(r, line, *ptr, 'E', 'W', rec.gmtew);

    const std::string_view dls = line.substr(*ptr);
    if (const auto value = readDls(dls))
        rec.dls = static_cast<pdb::Byte>(*value);
    else
        inputError(r, dls.empty() ? '\0' : dls.front());
    ++r.numberRecords;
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

}  // namespace

bool storeRecords(std::istream& inFile, Reader& r)
{
    r.numberRecords = pdb::leadingRecords;
    stages::enter(stages::Stage::parse);
    CsvInput lines(inFile);
    std::string_view piece;
    std::string line;
    charset::Handheld converted;
    bool first = true;
    bool more = lines.next(piece);
    while (more) {
        const bool mark = first && piece.starts_with(byteOrderMark);
        first = false;
        if (!mark && lines.ascii()) {
            storeLine(r, piece);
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
        }
        if (mark)
            line.erase(0, byteOrderMark.size());
        storeEncodedLine(r, line, converted);
    }
    if (r.decP)
        convertCoordinates(r.records);
    if (r.sortP) {
        stages::enter(stages::Stage::sort);
        sortByName(r.records);
    }
    stages::enter(stages::Stage::other);
    return !lines.failed();
}
