#include "scanner.h"

#include "linereader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace {

constexpr std::string_view wptOpen = "<wpt ";
constexpr std::string_view wptClose = "</wpt>";
constexpr std::array<std::string_view, 3> ignoredElements{"<name>", "<sym>", "<type>"};
constexpr std::string_view descOpen = "<desc>";
constexpr std::string_view descClose = "</desc>";
constexpr std::string_view eleOpen = "<ele>";
constexpr std::string_view eleClose = "</ele>";
constexpr std::string_view latAttribute = "lat=";
constexpr std::string_view lonAttribute = "lon=";
constexpr std::string_view metres = " m";
constexpr std::string_view noCoordinates = "Error: waypoint skipped, no usable lat or lon at line ";

constexpr auto npos = std::string_view::npos;

struct Waypoint {
    std::string desc;
    std::string lat;
    std::string lon;
    std::string elev;
    char latns = 'N';
    char lonew = 'E';
    bool usable = false;
};

bool contains(std::string_view line, std::string_view text) { return line.find(text) != npos; }

std::string_view withoutLineEnd(std::string_view piece)
{
    if (piece.ends_with('\n'))
        piece.remove_suffix(1);
    return piece;
}

// The value of an attribute: it starts after the character that follows the
// '=' (the opening quote, not examined) and ends at the next double quote.
// Nothing when the attribute is missing, empty or not closed on this line.
std::optional<std::string_view> attributeValue(std::string_view tag, std::string_view attribute)
{
    const std::size_t at = tag.find(attribute);
    if (at == npos)
        return std::nullopt;
    const std::size_t start = at + attribute.size() + 1;
    const std::size_t end = start < tag.size() ? tag.find('"', start) : npos;
    if (end == npos || end == start)
        return std::nullopt;
    return tag.substr(start, end - start);
}

// The sign decides the hemisphere; the unsigned text keeps at most maxCoordinate
// characters. A '+' is dropped too: the builder reads unsigned numbers only.
void setCoordinate(std::string_view value, char positive, char negative, std::string& text, char& hemisphere)
{
    hemisphere = value.starts_with('-') ? negative : positive;
    if (value.starts_with('-') || value.starts_with('+'))
        value.remove_prefix(1);
    text.assign(value.substr(0, maxCoordinate));
}

// Starts a waypoint from its opening tag; false when lat or lon has no usable value.
bool openWaypoint(Waypoint& w, std::string_view tag)
{
    w.desc.clear();
    w.elev.clear();
    const auto lat = attributeValue(tag, latAttribute);
    const auto lon = attributeValue(tag, lonAttribute);
    w.usable = lat && lon;
    if (w.usable) {
        setCoordinate(*lat, 'N', 'S', w.lat, w.latns);
        setCoordinate(*lon, 'E', 'W', w.lon, w.lonew);
    }
    return w.usable;
}

// The opening line also closes the waypoint: "</wpt>" on it, or a tag ending with "/>".
bool closedOnOpeningLine(std::string_view tag)
{
    if (contains(tag, wptClose))
        return true;
    const std::size_t end = tag.find('>');
    return end != npos && tag[end - 1] == '/';
}

// The text after the opening tag at `at`, up to the closing tag when it follows
// on the line, else to the end of the line; at most max characters.
std::string_view elementText(std::string_view line, std::size_t at, std::string_view open, std::string_view close,
                             std::size_t max)
{
    std::string_view text = line.substr(at + open.size());
    text = text.substr(0, text.find(close));
    return text.substr(0, max);
}

// Where the tags the scan looks for stand on one line, found in one pass over its '<'s.
struct LineTags {
    bool close = false;    // "</wpt>"
    bool ignored = false;  // "<name>", "<sym>" or "<type>"
    std::size_t desc = npos;
    std::size_t ele = npos;
};

LineTags findTags(std::string_view line)
{
    LineTags tags;
    for (std::size_t at = line.find('<'); at != npos; at = line.find('<', at + 1)) {
        const std::string_view rest = line.substr(at);
        if (rest.starts_with(wptClose))
            tags.close = true;
        else if (std::ranges::any_of(ignoredElements, [&](std::string_view tag) { return rest.starts_with(tag); }))
            tags.ignored = true;
        else if (rest.starts_with(descOpen) && tags.desc == npos)
            tags.desc = at;
        else if (rest.starts_with(eleOpen) && tags.ele == npos)
            tags.ele = at;
    }
    return tags;
}

// One line inside a waypoint; only its desc or ele element is taken.
void readElement(Waypoint& w, std::string_view line, const LineTags& tags)
{
    if (tags.ignored)
        return;
    if (tags.desc != npos) {
        w.desc.assign(elementText(line, tags.desc, descOpen, descClose, maxDesc));
    } else if (tags.ele != npos) {
        w.elev.assign(elementText(line, tags.ele, eleOpen, eleClose, maxElevation));
        w.elev += metres;
    }
}

void writeLine(std::ostream& csv, const Waypoint& w, std::string_view gmt, std::string& buffer)
{
    buffer.clear();
    buffer += w.desc;
    buffer += ',';
    buffer += w.lat;
    buffer += ',';
    buffer += w.latns;
    buffer += ',';
    buffer += w.lon;
    buffer += ',';
    buffer += w.lonew;
    buffer += ',';
    buffer += w.elev;
    buffer += ',';
    buffer += gmt;
    buffer += '\n';
    csv.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

}  // namespace

ScanResult scanWaypoints(std::istream& gpx, std::ostream& csv, std::string_view gmt, std::ostream& err)
{
    ScanResult result;
    LineReader reader(gpx);
    Waypoint w;
    std::string buffer;
    bool inside = false;
    std::size_t lineNumber = 1;

    const auto finish = [&] {
        inside = false;
        if (!w.usable)
            return;
        writeLine(csv, w, gmt, buffer);
        ++result.written;
    };

    std::string_view piece;
    while (reader.next(piece)) {
        const std::string_view line = withoutLineEnd(piece);
        if (inside) {
            const LineTags tags = findTags(line);
            if (tags.close)
                finish();
            else
                readElement(w, line, tags);
        } else if (const std::size_t at = line.find(wptOpen); at != npos) {
            const std::string_view tag = line.substr(at);
            inside = true;
            if (!openWaypoint(w, tag)) {
                err << noCoordinates << lineNumber << ": " << line << '\n';
                ++result.skipped;
            }
            if (closedOnOpeningLine(tag))
                finish();
        }
        if (piece.ends_with('\n'))
            ++lineNumber;
    }
    if (inside)
        finish();
    result.readFailed = reader.failed();
    return result;
}
