/*
 * Runs expat over a GPX text and builds one CSV line for each wpt directly under a gpx root, or
 * counts the wpt as skipped when its position is unusable. The callbacks share one State: start
 * opens a waypoint and picks the child whose text to collect, characters appends to that text, and
 * end writes the line when the wpt closes. Since start raises the depth after its tests and end
 * lowers it before them, both see an element at the same depth, with the root at 0.
 */
#include "gpx_reference.h"

#include <expat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The characters each field keeps, written out here rather than taken from
// the programs, so that this reader stays independent of them.
constexpr std::size_t placeNameChars = 17;
constexpr std::size_t latLonChars = 13;
constexpr std::size_t elevationChars = 10;
// quilomap's element and what its values may hold.
constexpr std::string_view quiloNamespace = "http://quilo.example.org/xmlns/gpx/1";
constexpr std::size_t gmtChars = 5;
constexpr std::size_t storedElevationChars = 13;
// Measured after trimming but with the sign still on, unlike latLonChars, which counts from behind
// the sign.
constexpr std::size_t keptValueBytes = 64;  // a longer coordinate value is not taken for a number

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Tab and line breaks count as control too, so a caller that keeps white space has to test space
// as well. The cast matters where char is signed: bytes of a multi-byte character would be
// negative and pass as below 0x20.
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Cuts in front of the byte that starts character n + 1. Bytes of the form 10xxxxxx continue a
// character and are not counted, so a UTF-8 sequence is not split.
std::string firstChars(std::string_view s, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n)
            return std::string(s.substr(0, i));
    return std::string(s);
}

// Element text as a field: no commas or control bytes, white space collapsed
// and trimmed, cut to n characters, no space left at the end.
std::string field(std::string_view text, std::size_t n)
{
    // A comma would split the CSV field, so it goes without a replacement: "a,b" becomes "ab".
    // Tabs and line breaks stay for now because they still separate words.
    std::string kept;
    for (const char c : text)
        if (c != ',' && (space(c) || !control(c)))
            kept += c;
    std::string collapsed;
    for (const char c : trim(kept)) {
        if (!space(c))
            collapsed += c;
        else if (!collapsed.ends_with(' '))
            collapsed += ' ';
    }
    std::string cut = firstChars(collapsed, n);
    // After collapsing, the cut can leave at most one space at the end: "ab cd" cut to 3
    // characters is "ab ", then "ab".
    if (cut.ends_with(' '))
        cut.pop_back();
    return cut;
}

// The sign lives only in the hemisphere letter; text is the number without it, otherwise as
// written, so leading zeros stay.
struct Coordinate {
    std::string text;
    char hemisphere;
};

// Digits around at most one '.', at least one digit, and at most `limit`
// degrees: the whole part without its leading zeros compared as text.
bool decimalWithin(std::string_view v, const std::string& limit)
{
    // Splits at the first '.', so a second one lands in the fraction and fails the digit test.
    const std::size_t dot = v.find('.');
    std::string_view whole = v.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "" : v.substr(dot + 1);
    const auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0)
        return false;
    while (whole.starts_with('0'))
        whole.remove_prefix(1);
    // Without leading zeros, more digits means a larger number, and equal lengths compare as text
    // in numeric order. Against "90", "089.5" leaves "89" and passes, while "100" fails on length.
    if (whole.size() != limit.size())
        return whole.size() < limit.size();
    if (whole != limit)
        return whole < limit;
    // The whole part equals the limit here, so only a zero fraction is still in range: "90.00"
    // passes, "90.5" does not.
    return fraction.find_first_not_of('0') == std::string_view::npos;
}

std::optional<Coordinate> coordinate(const char* value, char positive, char negative, const std::string& limit)
{
    if (!value)
        return std::nullopt;
    std::string_view v = trim(value);
    const bool tooLong = v.size() > keptValueBytes;
    const char hemisphere = v.starts_with('-') ? negative : positive;
    if (v.starts_with('-') || v.starts_with('+'))
        v.remove_prefix(1);
    std::string text = firstChars(v, latLonChars);
    // The range test reads the full value, not the cut text, so a bad character or an excess
    // behind the cut still rejects the coordinate.
    if (text.empty() || tooLong || !decimalWithin(v, limit))
        return std::nullopt;
    return Coordinate{text, hemisphere};
}

// GPX elements are matched by this name whatever their prefix; only place has its namespace
// checked as well.
std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::size_t chars(std::string_view s)
{
    std::size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Millimetres of an elevation text: white space, a signed number, white
// space, then m, ft, feet (any case) or nothing; a foot is 304.8 mm, rounded
// half away from zero.
std::optional<std::int64_t> millimetres(std::string_view text)
{
    text = trim(text);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    std::int64_t digits = 0;
    int count = 0;
    int fraction = 0;
    bool dot = false;
    // Stopping at 15 digits keeps the arithmetic below within 64 bits: under 10^15 times 3048 is
    // about 3 * 10^18. A 16th digit is left for the unit and so rejects the text.
    for (; i < text.size() && count < 15; ++i) {
        if (text[i] == '.' && !dot) {
            dot = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits = digits * 10 + (text[i] - '0');
            ++count;
            fraction += dot ? 1 : 0;
        } else {
            break;
        }
    }
    if (count == 0)
        return std::nullopt;
    std::string unit(trim(text.substr(i)));
    for (char& c : unit)
        c = upperAscii(c);
    // digits / 10^fraction metres, or feet of 3048 / 10^4 metres, as millimetres.
    std::int64_t times = 1000;
    if (unit == "FT" || unit == "FEET") {
        times = 3048;
        fraction += 1;
    } else if (!unit.empty() && unit != "M") {
        return std::nullopt;
    }
    std::int64_t divisor = 1;
    for (int k = 0; k < fraction; ++k)
        divisor *= 10;
    // "12.5" gives 125 * 1000 / 10 = 12500, and "100 ft" gives 100 * 3048 / 10 = 30480. The sign
    // is put back only after rounding, which is what makes halves go away from zero for negative
    // values too.
    const std::int64_t product = digits * times;
    const std::int64_t rounded = (product + divisor / 2) / divisor;
    return negative ? -rounded : rounded;
}

// The zone fields and the elevation text of quilomap's element, when every
// value is one a location line may hold as it stands.
struct Extension {
    std::string triple;
    std::string elevation;
};

// Reads expat's list of alternating names and values, ended by a null name. One missing or unfit
// value rejects the whole element, and the waypoint then falls back to the caller's gmt.
std::optional<Extension> extension(const XML_Char** attributes)
{
    // Optional tells a missing attribute from an empty one: an empty gmtOffset or elevation is
    // accepted, a missing one is not. The views point into expat's strings, so the result copies
    // them.
    std::optional<std::string_view> gmt, ew, dls, elevation;
    for (std::size_t i = 0; attributes[i]; i += 2) {
        const std::string_view name = attributes[i];
        const std::string_view value = attributes[i + 1];
        if (name == "gmtOffset")
            gmt = value;
        else if (name == "gmtDirection")
            ew = value;
        else if (name == "dls")
            dls = value;
        else if (name == "elevation")
            elevation = value;
    }
    if (!gmt || !ew || !dls || !elevation)
        return std::nullopt;
    const auto plain = [](std::string_view v, std::size_t n) {
        for (const char c : v)
            if (c == ',' || control(c))
                return false;
        return chars(v) <= n;
    };
    // An offset: digits, then the end, or '.' and digits, or ':' and an offset again; no sign.
    const auto offset = [](std::string_view v) {
        const auto digitsEnd = [&v](std::size_t i) {
            while (i < v.size() && v[i] >= '0' && v[i] <= '9')
                ++i;
            return i;
        };
        // For "5:30" the first run ends at ':', the next at the end, so it passes. After a '.'
        // only digits may follow, so "5.5:30" fails.
        for (std::size_t i = digitsEnd(0);; i = digitsEnd(i + 1)) {
            if (i == v.size())
                return true;
            if (v[i] == '.')
                return digitsEnd(i + 1) == v.size();
            if (v[i] != ':')
                return false;
        }
    };
    const char direction = ew->size() == 1 ? upperAscii(ew->front()) : '\0';
    if (!plain(*gmt, gmtChars) || !offset(*gmt) || (direction != 'E' && direction != 'W') || dls->size() != 1 ||
        (*dls)[0] < '0' || (*dls)[0] > '6' || !plain(*elevation, storedElevationChars))
        return std::nullopt;
    return Extension{std::string(*gmt) + ',' + direction + ',' + std::string(*dls), std::string(*elevation)};
}

// The namespace declarations in scope, one list an open element.
using Declarations = std::vector<std::pair<std::string, std::string>>;

// Searches from the innermost element outwards, so a nearer declaration hides an outer one. An
// unprefixed name looks up the empty prefix, under which start stores a plain xmlns. The view
// returned points into scopes and lasts only while that element is open.
std::string_view namespaceOf(const std::vector<Declarations>& scopes, std::string_view qname)
{
    const std::size_t colon = qname.rfind(':');
    const std::string_view prefix = colon == std::string_view::npos ? "" : qname.substr(0, colon);
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
        for (auto d = scope->rbegin(); d != scope->rend(); ++d)
            if (d->first == prefix)
                return d->second;
    return {};
}

// Lives for one parse. Between callbacks scopes holds as many lists as depth says elements are
// open. text points at a string inside this same object, so a State must not be copied or moved
// during the parse.
struct State {
    std::string_view gmt;
    ReferenceResult* result = nullptr;
    std::size_t depth = 0;
    bool gpxRoot = false;
    bool inWaypoint = false;
    std::optional<Coordinate> lat, lon;
    std::string desc, name, ele;
    bool hasEle = false;
    // Changed only by direct children of a wpt, so it can stay true after the wpt closes. A place
    // recorded then does no harm, since the next wpt clears it.
    bool inExtensions = false;
    std::optional<Extension> place;
    std::vector<Declarations> scopes;
    std::string* text = nullptr;  // the child whose text is being read
    bool doctype = false;
};

void XMLCALL start(void* data, const XML_Char* qname, const XML_Char** attributes)
{
    auto& s = *static_cast<State*>(data);
    const std::string_view name = localName(qname);
    // Pushed for every element, even without declarations, because end pops one each time. It
    // comes before the name tests so that a place element can declare its own prefix.
    Declarations& declared = s.scopes.emplace_back();
    for (std::size_t i = 0; attributes[i]; i += 2) {
        const std::string_view attribute = attributes[i];
        if (attribute == "xmlns")
            declared.emplace_back("", attributes[i + 1]);
        else if (attribute.starts_with("xmlns:"))
            declared.emplace_back(attribute.substr(6), attributes[i + 1]);
    }
    if (s.depth == 0) {
        s.gpxRoot = name == "gpx";
    } else if (s.depth == 1 && s.gpxRoot && name == "wpt") {
        const char* lat = nullptr;
        const char* lon = nullptr;
        for (std::size_t i = 0; attributes[i]; i += 2) {
            if (std::string_view(attributes[i]) == "lat")
                lat = attributes[i + 1];
            if (std::string_view(attributes[i]) == "lon")
                lon = attributes[i + 1];
        }
        // Everything kept from the previous waypoint is reset here, or a missing child would
        // inherit the earlier value.
        s.inWaypoint = true;
        s.lat = coordinate(lat, 'N', 'S', "90");
        s.lon = coordinate(lon, 'E', 'W', "180");
        s.desc.clear();
        s.name.clear();
        s.ele.clear();
        s.hasEle = false;
        s.place.reset();
    } else if (s.depth == 2 && s.inWaypoint) {
        s.inExtensions = name == "extensions";
        if (name == "desc")
            s.text = &s.desc;
        else if (name == "name")
            s.text = &s.name;
        else if (name == "ele") {
            s.text = &s.ele;
            s.hasEle = true;
        }
        // A repeated child starts over, so the last desc, name or ele wins.
        if (s.text)
            s.text->clear();
    } else if (s.depth == 3 && s.inExtensions && name == "place" && namespaceOf(s.scopes, qname) == quiloNamespace) {
        s.place = extension(attributes);
    }
    ++s.depth;
}

void XMLCALL end(void* data, const XML_Char*)
{
    auto& s = *static_cast<State*>(data);
    --s.depth;
    s.scopes.pop_back();
    if (s.depth == 2) {
        // Cleared only when the direct child closes, so text in elements nested inside a desc is
        // collected too.
        s.text = nullptr;
    } else if (s.depth == 1 && s.inWaypoint) {
        s.inWaypoint = false;
        if (!s.lat || !s.lon) {
            ++s.result->skipped;
            return;
        }
        // The name steps in when desc is empty after cleaning, so a desc of only commas or spaces
        // counts as none.
        const std::string desc = field(s.desc, placeNameChars);
        std::string& csv = s.result->csv;
        csv += desc.empty() ? field(s.name, placeNameChars) : desc;
        csv += "," + s.lat->text + "," + s.lat->hemisphere + "," + s.lon->text + "," + s.lon->hemisphere + ",";
        // The stored elevation while ele gives its metres; the ele otherwise.
        const std::string ele = field(s.ele, elevationChars);
        // Uses the ele as already cut for the CSV. With a stored "100 ft" and an ele of "30.48",
        // both give 30480 and "100 ft" is written; if the ele was changed to "31", the line gets
        // "31 m". Two values without a number also compare equal, such as no ele and an empty
        // stored elevation.
        const std::optional<std::int64_t> eleMetres = s.hasEle ? millimetres(ele) : std::nullopt;
        if (s.place && eleMetres == millimetres(s.place->elevation))
            csv += s.place->elevation;
        else if (s.hasEle)
            csv += ele + " m";
        csv += ",";
        // The caller's gmt goes in unchanged where the triple would stand, so it has to bring its
        // own commas.
        csv += s.place ? std::string_view(s.place->triple) : s.gmt;
        csv += "\n";
    }
}

void XMLCALL characters(void* data, const XML_Char* text, int size)
{
    auto& s = *static_cast<State*>(data);
    // Expat may deliver one text in several pieces, so each is appended; the pieces are not
    // null-terminated.
    if (s.text)
        s.text->append(text, static_cast<std::size_t>(size));
}

void XMLCALL doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<State*>(data)->doctype = true;
}

// windows-1252 and the names of ISO-8859-1 expat does not know itself.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const bool windows = upper == "WINDOWS-1252" || upper == "CP1252";
    // Refusing a name makes expat stop with an error, so the result is not well-formed.
    if (!windows && upper != "LATIN1" && upper != "ISO_8859-1")
        return XML_STATUS_ERROR;
    static constexpr std::array<int, 32> high{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Maps each byte to its code point. Only windows-1252 bytes 0x80 to 0x9F go through the table,
    // so 0x80 takes high[0]; the others stand for themselves.
    for (int i = 0; i < 256; ++i)
        info->map[i] = windows && i >= 0x80 && i < 0xA0 ? high[static_cast<std::size_t>(i - 0x80)] : i;
    info->data = nullptr;
    // Each byte is a whole character, so expat needs no function to convert longer sequences.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

}  // namespace

ReferenceResult referenceWaypoints(std::string_view gpx, std::string_view gmt)
{
    gpx = gpx.substr(0, gpx.find('\x1a'));  // Ctrl-Z ends the input
    ReferenceResult result;
    State state;
    state.gmt = gmt;
    state.result = &result;
    // Created without namespace processing, so names keep their prefixes and xmlns attributes
    // reach start, which namespaceOf depends on.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, characters);
    XML_SetUnknownEncodingHandler(parser, unknownEncoding, nullptr);
    XML_SetStartDoctypeDeclHandler(parser, doctype);
    // The text is passed as the final piece, so an element left open is an error. Lines and skips
    // gathered before an error stay in the result, so check wellFormed or comparable before using
    // them.
    result.wellFormed = XML_Parse(parser, gpx.data(), static_cast<int>(gpx.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    result.comparable = result.wellFormed && !state.doctype;
    return result;
}
