#include "reader.h"

#include "linereader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

static_assert(maxName + 1 == sizeof(pdb::LocationRecord::name));
static_assert(maxCoordinate + 1 == sizeof(pdb::LocationRecord::lat));
static_assert(maxElevation + 1 == sizeof(pdb::LocationRecord::elev));
static_assert(maxGmt + 1 == sizeof(pdb::LocationRecord::gmt));

namespace {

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

// Validates a coordinate field and, with conversion on, rewrites it.
void checkCoordinate(Reader& r, std::span<char> field)
{
    if (!r.decP)
        return;
    const Number n = parse(text(field));
    if (!n.valid)
        inputError(r, n.invalid);
    if (n.value > invalidNumber)
        storeText(field, convert2DM(text(field)));
}

bool nameLess(const pdb::LocationRecord& a, const pdb::LocationRecord& b)
{
    return pdb::fieldText(a.name) < pdb::fieldText(b.name);  // unsigned byte order
}

}  // namespace

Number parse(std::string_view str) { return parseSub(str); }

std::string convert2DM(std::string_view str)
{
    const double v = parse(str).value;
    double degrees = 0;
    const double minutes = std::modf(v, &degrees) * 60;
    std::array<char, 64> buf{};
    char* p = std::to_chars(buf.data(), buf.data() + buf.size(), degrees, std::chars_format::fixed, 0).ptr;
    *p++ = ':';
    p = std::to_chars(p, buf.data() + buf.size(), minutes, std::chars_format::fixed, 6).ptr;
    std::string_view dm(buf.data(), std::min<std::size_t>(p - buf.data(), maxCoordinate));
    while (!dm.empty() && dm.back() == '0' && !(dm.size() >= 2 && dm[dm.size() - 2] == '.'))
        dm.remove_suffix(1);
    return std::string(dm);
}

std::optional<std::size_t> moveField(std::string_view line, std::size_t ptr, std::span<char> field, std::size_t max)
{
    const std::size_t comma = line.find(',', ptr);
    if (comma == std::string_view::npos)
        return std::nullopt;
    storeText(field, line.substr(ptr, std::min(comma - ptr, max)));
    return comma + 1;
}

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

void storeLine(Reader& r, std::string_view line)
{
    r.inputStr.assign(line.substr(0, line.find('\n')));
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
    if (r.records.size() < pdb::maxLocations)
        r.records.push_back(rec);
}

bool storeRecords(std::istream& inFile, Reader& r)
{
    r.numberRecords = pdb::leadingRecords;
    LineReader lines(inFile);
    std::string_view line;
    while (lines.next(line))
        storeLine(r, line);
    if (r.sortP) {
        // Equal names come out newest line first.
        std::reverse(r.records.begin(), r.records.end());
        std::stable_sort(r.records.begin(), r.records.end(), nameLess);
    }
    return !lines.failed();
}
