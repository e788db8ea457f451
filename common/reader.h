// Reads location CSV lines into location records, checking every field.
#pragma once

#include "fieldcopy.h"
#include "pdb.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// How many names start with each byte value, counted as the records are
// stored, so that a sort by name need not read every record for it.
using FirstByteCounts = std::array<std::uint32_t, 256>;

// The fields of a line, in their order, as problems name them.
enum class Field { name, lat, latns, lon, lonew, elev, gmt, gmtew, dls };

// One problem with a line. A badCharacter names the field and the character
// (a zero byte for an empty DLS number); notEnoughFields drops the line;
// lackingCharacters is a warning: some character became charset::missing.
struct LineProblem {
    enum class Kind { badCharacter, notEnoughFields, lackingCharacters };
    Kind kind;
    Field field = Field::name;
    char ch = 0;
};

// What the reader collects, and the switches it reads by.
struct Reader {
    explicit Reader(std::ostream& reports) : out(reports) {}

    bool sortP = true;  // the caller sorts by name (see quilopack's storeRecords)
    bool decP = true;   // rewrite decimal coordinates as degrees and minutes
    bool parseError = false;
    std::size_t numberRecords = pdb::leadingRecords;  // leading records plus every kept line
    std::vector<pdb::LocationRecord> records;         // at most pdb::maxLocations are kept, in input order
    std::size_t recordsReady = 0;                     // records with room taken and paged in (see makeRoom)
    FirstByteCounts firstBytes{};                     // of the names of records
    std::vector<pdb::RecordIndex> order;              // when sorted: the indexes of records in name order
    std::string_view inputStr;                        // the current line for reports, while it is read
    std::size_t lineNumber = 0;                       // the current line's number in the file, from 1
    std::ostream& out;
    // Takes each problem in place of the messages on out when set; it finds
    // the line in inputStr and lineNumber.
    std::function<void(const Reader&, const LineProblem&)> report;
};

// A line of at most one piece, split at its commas. A field is copied in its
// whole width with no test per byte, and the line's commas are found all at
// once, as a bit mask, when it is taken; so bytes past the line's end are read.
// Text that has padding readable bytes after it is read where it stands;
// other text is copied into zeroed room first.
class LineFields {
public:
    static constexpr std::size_t maxLine = 84;  // longer text is taken as its first maxLine bytes
    static constexpr std::size_t padding = 64;  // room for the comma scan's first 64 bytes

    // Copies the line.
    explicit LineFields(std::string_view line);
    // Reads the line in place: padding bytes after it must be readable.
    struct Padded {};
    LineFields(std::string_view line, Padded);

    // Copies the field from ptr up to the next comma, cut to max characters,
    // into field, zero-filled after the text, and sets size to the length of
    // the text; the position after the comma, or nothing when no comma follows.
    template <std::size_t N>
    std::optional<std::size_t> moveField(std::size_t ptr, std::array<char, N>& field, std::size_t max,
                                         std::size_t& size) const
    {
        static_assert(N <= widest);
        const std::size_t comma = nextComma(ptr);
        if (comma == size_)
            return std::nullopt;
        size = std::min(comma - ptr, max);
        fieldcopy::copy(text_ + ptr, size, field);
        return comma + 1;
    }
    template <std::size_t N>
    std::optional<std::size_t> moveField(std::size_t ptr, std::array<char, N>& field, std::size_t max) const
    {
        std::size_t size = 0;
        return moveField(ptr, field, max, size);
    }

    // The text from ptr on; a field's width of bytes is readable from any
    // position up to the end.
    const char* data(std::size_t ptr) const { return text_ + ptr; }
    // The character at ptr, '\0' past the end.
    char at(std::size_t ptr) const { return ptr < size_ ? text_[ptr] : '\0'; }
    // The text from ptr to the end.
    std::string_view rest(std::size_t ptr) const { return {text_ + ptr, size_ - ptr}; }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t widest = fieldcopy::widest;
    static_assert(padding >= widest);
    // Sets the comma masks from the text.
    void findCommas();
    // The first comma from ptr on, or size_.
    std::size_t nextComma(std::size_t ptr) const;

    std::array<char, maxLine + padding> copy_;  // a copied line, then zeros
    const char* text_;                          // the line, copied or in place
    std::size_t size_;
    std::uint64_t commas_ = 0;      // bit i for a comma at byte i of the text, bytes 0 to 63
    std::uint64_t lateCommas_ = 0;  // the same for bytes 64 on
};

// A character that is wrong in a field; a line with too few fields.
void inputError(Reader& r, Field field, char ch);
void errPrint(Reader& r);

// One line as read (line feed included when there was one), its bytes stored
// as they stand; with decP, each coordinate is rewritten in degree-minute form
// as it is stored. A line holds no NUL byte: the input ends a piece's text at one.
void storeLine(Reader& r, std::string_view line);
// One line in the handheld's characters; shown is the line as it stands in
// the file, for reports, and lacking says that some character became '?'.
void storeLine(Reader& r, std::string_view line, std::string_view shown, bool lacking);

// Reads the whole file in input order; false on a read error. A line that
// is well-formed UTF-8 and not plain ASCII is converted to the handheld's
// character set before it is cut into pieces and fields; any other line is
// taken as bytes of that set. A UTF-8 byte-order mark at the start of the
// file is dropped.
bool readLines(std::istream& inFile, Reader& r);
