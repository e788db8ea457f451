#include "gpx_reference.h"

#include <expat.h>

#include <array>
#include <optional>

namespace {

// The characters each field keeps, written out here rather than taken from
// the programs, so that this reader stays independent of them.
constexpr std::size_t placeNameChars = 17;
constexpr std::size_t latLonChars = 13;
constexpr std::size_t elevationChars = 10;
constexpr std::size_t keptValueBytes = 64;  // a longer coordinate value is not taken for a number

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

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
    if (cut.ends_with(' '))
        cut.pop_back();
    return cut;
}

struct Coordinate {
    std::string text;
    char hemisphere;
};

// Digits around at most one '.', at least one digit, and at most `limit`
// degrees: the whole part without its leading zeros compared as text.
bool decimalWithin(std::string_view v, const std::string& limit)
{
    const std::size_t dot = v.find('.');
    std::string_view whole = v.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "" : v.substr(dot + 1);
    const auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0)
        return false;
    while (whole.starts_with('0'))
        whole.remove_prefix(1);
    if (whole.size() != limit.size())
        return whole.size() < limit.size();
    if (whole != limit)
        return whole < limit;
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
    if (text.empty() || tooLong || !decimalWithin(v, limit))
        return std::nullopt;
    return Coordinate{text, hemisphere};
}

std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct State {
    std::string_view gmt;
    ReferenceResult* result = nullptr;
    std::size_t depth = 0;
    bool gpxRoot = false;
    bool inWaypoint = false;
    std::optional<Coordinate> lat, lon;
    std::string desc, name, ele;
    bool hasEle = false;
    std::string* text = nullptr;  // the child whose text is being read
    bool doctype = false;
};

void XMLCALL start(void* data, const XML_Char* qname, const XML_Char** attributes)
{
    auto& s = *static_cast<State*>(data);
    const std::string_view name = localName(qname);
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
        s.inWaypoint = true;
        s.lat = coordinate(lat, 'N', 'S', "90");
        s.lon = coordinate(lon, 'E', 'W', "180");
        s.desc.clear();
        s.name.clear();
        s.ele.clear();
        s.hasEle = false;
    } else if (s.depth == 2 && s.inWaypoint) {
        if (name == "desc")
            s.text = &s.desc;
        else if (name == "name")
            s.text = &s.name;
        else if (name == "ele") {
            s.text = &s.ele;
            s.hasEle = true;
        }
        if (s.text)
            s.text->clear();
    }
    ++s.depth;
}

void XMLCALL end(void* data, const XML_Char*)
{
    auto& s = *static_cast<State*>(data);
    --s.depth;
    if (s.depth == 2) {
        s.text = nullptr;
    } else if (s.depth == 1 && s.inWaypoint) {
        s.inWaypoint = false;
        if (!s.lat || !s.lon) {
            ++s.result->skipped;
            return;
        }
        const std::string desc = field(s.desc, placeNameChars);
        std::string& csv = s.result->csv;
        csv += desc.empty() ? field(s.name, placeNameChars) : desc;
        csv += "," + s.lat->text + "," + s.lat->hemisphere + "," + s.lon->text + "," + s.lon->hemisphere + ",";
        if (s.hasEle)
            csv += field(s.ele, elevationChars) + " m";
        csv += ",";
        csv += s.gmt;
        csv += "\n";
    }
}

void XMLCALL characters(void* data, const XML_Char* text, int size)
{
    auto& s = *static_cast<State*>(data);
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
    if (!windows && upper != "LATIN1" && upper != "ISO_8859-1")
        return XML_STATUS_ERROR;
    static constexpr std::array<int, 32> high{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 256; ++i)
        info->map[i] = windows && i >= 0x80 && i < 0xA0 ? high[static_cast<std::size_t>(i - 0x80)] : i;
    info->data = nullptr;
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
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, characters);
    XML_SetUnknownEncodingHandler(parser, unknownEncoding, nullptr);
    XML_SetStartDoctypeDeclHandler(parser, doctype);
    result.wellFormed = XML_Parse(parser, gpx.data(), static_cast<int>(gpx.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    result.comparable = result.wellFormed && !state.doctype;
    return result;
}
