#include "reader.h"

#include "charset.h"
#include "linereader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>

static_assert(maxName + 1 == sizeof(pdb::LocationRecord::name));
static_assert(maxCoordinate + 1 == sizeof(pdb::LocationRecord::lat));
static_assert(maxElevation + 1 == sizeof(pdb::LocationRecord::elev));
static_assert(maxGmt + 1 == sizeof(pdb::LocationRecord::gmt));

namespace {

constexpr std::size_t fewRecords = 1024;  // a file holding more is given room for them all
constexpr double maxExactDegrees = 1e15;  // below it every integral value fits std::int64_t
constexpr double maxFastMinutes = 1 << 26;  // minutes times a million below it are within 4e-9 of exact
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// A line is judged as UTF-8 by its first 780 pieces (65 520 bytes) at most;
// the rest of a longer line is read on as further lines.
constexpr std::size_t maxJoinedPieces = 780;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

Number parseSub(std::string_view str)
{
    Number n;
    std::size_t i = 0;
    for (; i < str.size() && str[i] != '.' && str[i] != ':'; ++i) {
        if (!isDigit(str[i]))
            return {invalidNumber, false, str[i]};
        n.value = n.value * 10 + (str[i] - '0');
    }
    if (i == str.size())
        return n;
    if (str[i] == '.') {
        double f = 0;
        for (std::size_t j = str.size(); j-- > i + 1;) {
            if (!isDigit(str[j]))
                return {invalidNumber, false, str[j]};
            f = f / 10 + (str[j] - '0');
        }
        n.value += f / 10;
        return n;
    }
    const Number minutes = parseSub(str.substr(i + 1));
    return {n.value + minutes.value / 60, minutes.valid, minutes.invalid};
}

void storeText(std::span<char> field, std::string_view text)
{
    std::fill(field.begin(), field.end(), '\0');
    std::copy(text.begin(), text.end(), field.begin());
}

// Reads the text before the field's terminating zero.
std::string_view text(std::span<const char> field)
{
    const auto end = std::find(field.begin(), field.end(), '\0');
    return {field.data(), static_cast<std::size_t>(end - field.begin())};
}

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

// Whole degrees as printf's "%.0f" writes them: an integral value, so integer
// formatting gives the same digits faster; a negative zero keeps its sign.
char* formatDegrees(char* p, char* end, double degrees)
{
    if (std::fabs(degrees) >= maxExactDegrees)
        return std::to_chars(p, end, degrees, std::chars_format::fixed, 0).ptr;
    if (std::signbit(degrees))
        *p++ = '-';
    return std::to_chars(p, end, static_cast<std::int64_t>(std::fabs(degrees))).ptr;
}

// Minutes with six decimals, rounded as printf's "%f" rounds the exact value
// (an exact half to even). Below maxFastMinutes the product by a million is
// off from the exact product by under 4e-9, so unless its fraction lies within
// 1e-8 of one half, it rounds to the same whole number of millionths. Those
// rare values, and larger ones, go to std::to_chars, which is slower.
char* formatMinutes(char* p, char* end, double minutes)
{
    const double scaled = std::fabs(minutes) * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (!(scaled < maxFastMinutes) || std::fabs(fraction - 0.5) < 1e-8)
        return std::to_chars(p, end, minutes, std::chars_format::fixed, 6).ptr;
    auto millionths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (std::signbit(minutes))
        *p++ = '-';
    p = std::to_chars(p, end, millionths / 1000000).ptr;
    *p++ = '.';
    millionths %= 1000000;
    for (int i = 5; i >= 0; --i) {
        p[i] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    return p + 6;
}

// The degree-minute text of a coordinate value, cut to maxCoordinate and with
// trailing zeros trimmed.
std::string formatDM(double v)
{
    double degrees = 0;
    const double minutes = std::modf(v, &degrees) * 60;
    std::array<char, 64> buf{};
    char* p = formatDegrees(buf.data(), buf.data() + buf.size(), degrees);
    *p++ = ':';
    p = formatMinutes(p, buf.data() + buf.size(), minutes);
    std::string_view dm(buf.data(), std::min<std::size_t>(p - buf.data(), maxCoordinate));
    while (!dm.empty() && dm.back() == '0' && !(dm.size() >= 2 && dm[dm.size() - 2] == '.'))
        dm.remove_suffix(1);
    return std::string(dm);
}

// Validates a coordinate field and, with conversion on, rewrites it.
void checkCoordinate(Reader& r, std::span<char> field)
{
    if (!r.decP)
        return;
    const Number n = parse(text(field));
    if (!n.valid)
        inputError(r, n.invalid);
    if (n.value > invalidNumber)
        storeText(field, formatDM(n.value));
}

// A name as numbers that compare as its bytes do (unsigned, first byte
// first), and the line it came from. The reader zero-fills each name after
// its text, so the whole field orders as the text.
struct SortKey {
    std::uint64_t head = 0;    // bytes 0 to 7
    std::uint64_t middle = 0;  // bytes 8 to 15
    std::uint16_t tail = 0;    // bytes 16 and 17
    std::uint32_t line = 0;
};
static_assert(sizeof(pdb::LocationRecord::name) == 18);

SortKey sortKey(const pdb::LocationRecord& rec, std::uint32_t line)
{
    const auto byte = [&](std::size_t i) { return static_cast<pdb::Byte>(rec.name[i]); };
    SortKey key;
    for (std::size_t i = 0; i < 8; ++i) {
        key.head = key.head << 8 | byte(i);
        key.middle = key.middle << 8 | byte(8 + i);
    }
    key.tail = static_cast<std::uint16_t>(byte(16) << 8 | byte(17));
    key.line = line;
    return key;
}

// Sorts by name, equal names newest line first. Sorting small keys, then
// placing each record once, is faster than moving 70-byte records around.
void sortByName(std::vector<pdb::LocationRecord>& records)
{
    std::vector<SortKey> keys;
    keys.reserve(records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        keys.push_back(sortKey(records[i], i));
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        // The lines trade places: of equal names, the later line comes first.
        return std::tie(a.head, a.middle, a.tail, b.line) < std::tie(b.head, b.middle, b.tail, a.line);
    });
    // Each record goes to its place in turn, following the cycles of the
    // order, so no second array of records is needed.
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        if (keys[i].line == i)
            continue;
        const pdb::LocationRecord held = records[i];
        std::uint32_t at = i;
        while (keys[at].line != i) {
            const std::uint32_t from = keys[at].line;
            records[at] = records[from];
            keys[at].line = at;
            at = from;
        }
        records[at] = held;
        keys[at].line = at;
    }
}

// A line the reader converted held characters the handheld lacks. Not an
// error: the line is kept and the database written.
void warnLacking(const Reader& r)
{
    r.out << "Warning in location: " << r.inputStr << " -- characters the handheld cannot show were stored as '?'.\n";
}

}  // namespace

Number parse(std::string_view str) { return parseSub(str); }

std::string convert2DM(std::string_view str) { return formatDM(parse(str).value); }

std::optional<int> readDls(std::string_view text)
{
    if (text.empty() || !isDigit(text.front()))
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < text.size() && isDigit(text[i]) && value <= 6; ++i)
        value = value * 10 + (text[i] - '0');
    if (value > 6)
        return std::nullopt;
    return value;
}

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
    pdb::LocationRecord rec{};

    auto ptr = moveField(line, 0, rec.name, maxName);
    if (ptr)
        ptr = moveField(line, *ptr, rec.lat, maxCoordinate);
    if (!ptr)
        return errPrint(r);
    checkCoordinate(r, rec.lat);
    ptr = readFlag(r, line, *ptr, 'N', 'S', rec.latns);

    ptr = moveField(line, *ptr, rec.lon, maxCoordinate);
    if (!ptr)
        return errPrint(r);
    checkCoordinate(r, rec.lon);
    ptr = readFlag(r, line, *ptr, 'E', 'W', rec.lonew);

    ptr = moveField(line, *ptr, rec.elev, maxElevation);
    if (ptr)
        ptr = moveField(line, *ptr, rec.gmt, maxGmt);
    if (!ptr)
        return errPrint(r);
    if (const Number gmt = parse(text(rec.gmt)); !gmt.valid)
        inputError(r, gmt.invalid);
    ptr = readFlag(r, line, *ptr, 'E', 'W', rec.gmtew);

    const std::string_view dls = line.substr(*ptr);
    if (const auto value = readDls(dls))
        rec.dls = static_cast<pdb::Byte>(*value);
    else
        inputError(r, dls.empty() ? '\0' : dls.front());

    ++r.numberRecords;
    // Past the first records, room for the most that are kept: its pages are
    // touched only as records arrive, so the vector no longer grows by copying.
    if (r.records.size() == fewRecords)
        r.records.reserve(pdb::maxLocations);
    if (r.records.size() < pdb::maxLocations)
        r.records.push_back(rec);
}

namespace {

// A line holding bytes of 0x80 and above: converted when it is well-formed
// UTF-8, else taken as bytes of the handheld's set; then cut into pieces.
void storeEncodedLine(Reader& r, std::string_view line, charset::Handheld& h)
{
    if (!charset::isUtf8(line)) {
        for (std::size_t at = 0; at < line.size(); at += LineReader::maxPiece)
            storeLine(r, line.substr(at, LineReader::maxPiece));
        return;
    }
    // Converted first, then cut, so a piece holds maxPiece handheld characters;
    // each piece is reported as its UTF-8 text stands in the file.
    charset::fromUtf8(line, h);
    for (std::size_t at = 0; at < h.text.size(); at += LineReader::maxPiece) {
        const std::size_t end = std::min(at + LineReader::maxPiece, h.text.size());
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
    LineReader lines(inFile);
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
        bool whole = piece.size() < LineReader::maxPiece || piece.back() == '\n';
        // Each turn reads the piece after; the one after the line is left in
        // piece for the outer loop.
        while ((more = lines.next(piece)) && !whole && joined < maxJoinedPieces) {
            line += piece;
            ++joined;
            whole = piece.size() < LineReader::maxPiece || piece.back() == '\n';
        }
        if (mark)
            line.erase(0, byteOrderMark.size());
        storeEncodedLine(r, line, converted);
    }
    if (r.sortP)
        sortByName(r.records);
    return !lines.failed();
}
