// Reads location CSV lines into location records, checking every field.
#pragma once

#include "pdb.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the reader collects, and the switches it reads by.
struct Reader {
    explicit Reader(std::ostream& reports) : out(reports) {}

    bool sortP = true;  // sort by name
    bool decP = true;   // rewrite decimal coordinates as degrees and minutes
    bool parseError = false;
    std::size_t numberRecords = pdb::leadingRecords;  // leading records plus every kept line
    std::vector<pdb::LocationRecord> records;        // at most pdb::maxLocations are kept
    std::string_view inputStr;                        // the current line for reports, while it is read
    std::ostream& out;
};

// Copies the field from ptr up to the next comma, cut to max characters, into
// field, zero-filled after the text; the position after the comma, or nothing
// when no comma follows. Inline, with plain loops: it runs five times a line
// on a few bytes, where a library call costs more than the copy.
inline std::optional<std::size_t> moveField(std::string_view line, std::size_t ptr, std::span<char> field,
                                            std::size_t max)
{
    std::size_t comma = ptr;
    while (comma < line.size() && line[comma] != ',')
        ++comma;
    if (comma == line.size())
        return std::nullopt;
    const std::size_t size = std::min(comma - ptr, max);
    for (std::size_t i = 0; i < field.size(); ++i)
        field[i] = i < size ? line[ptr + i] : '\0';
    return comma + 1;
}

void inputError(Reader& r, char ch);
void errPrint(Reader& r);

// One line as read (line feed included when there was one), its bytes stored as they stand.
void storeLine(Reader& r, std::string_view line);
// One line in the handheld's characters; shown is the line as it stands in
// the file, for reports, and lacking says that some character became '?'.
void storeLine(Reader& r, std::string_view line, std::string_view shown, bool lacking);

// Reads the whole file; false on a read error. A line that is well-formed
// UTF-8 and not plain ASCII is converted to the handheld's character set
// before it is cut into pieces and fields; any other line is taken as bytes
// of that set. A UTF-8 byte-order mark at the start of the file is dropped.
bool storeRecords(std::istream& inFile, Reader& r);
