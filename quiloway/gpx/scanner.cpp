#include "scanner.h"

#include "charset.h"
#include "coordinate.h"
#include "csvline.h"
#include "extension.h"
#include "fieldtext.h"
#include "xml/blockreader.h"
#include "xml/tokenizer.h"
#include "zonetriple.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace {

constexpr std::string_view metres = " m";

constexpr std::string_view noCoordinates = "Error: waypoint skipped, no usable lat or lon at line ";
constexpr std::string_view skippedWaypoint = "Error: waypoint skipped, ";
constexpr std::string_view atLine = " at line ";
constexpr unsigned maxLatitude = 90;
constexpr unsigned maxLongitude = 180;
constexpr std::string_view refusedEncoding = "Error: cannot read a GPX file in the encoding ";
constexpr std::string_view endsInside = "Error: the GPX file ends inside ";
constexpr std::string_view begunAtLine = " begun at line ";

std::string_view unfinishedPart(xml::Unfinished u)
{
    switch (u) {
    case xml::Unfinished::tag:
        return "a tag";
    case xml::Unfinished::comment:
        return "a comment";
    case xml::Unfinished::cdata:
        return "a CDATA section";
    case xml::Unfinished::instruction:
        return "a processing instruction";
    case xml::Unfinished::doctype:
        return "a DOCTYPE declaration";
    case xml::Unfinished::none:
        break;
    }
    return "";
}

// The words for a fault of a value that is otherwise usable.
std::string_view faultText(CoordinateFault fault, bool lat)
{
    if (fault == CoordinateFault::notDecimal)
        return lat ? "lat not a decimal number" : "lon not a decimal number";
    return lat ? "lat outside -90 to 90" : "lon outside -180 to 180";
}

// The first n bytes of text, without a space the cut leaves at its end.
std::string_view firstBytes(std::string_view text, std::size_t n)
{
    text = text.substr(0, n);
    if (text.ends_with(' '))
        text.remove_suffix(1);
    return text;
}

// "1 route point", "2 track points".
std::string counted(std::size_t n, std::string_view what)
{
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

// "3 route points and 1 track point", or the one of them that is not none.
std::string routeAndTrackPoints(std::size_t route, std::size_t track)
{
    if (track == 0)
        return counted(route, "route point");
    if (route == 0)
        return counted(track, "track point");
    return counted(route, "route point") + " and " + counted(track, "track point");
}

// Bytes read in place of the text of an element that has none.
constexpr std::array<char, xml::paddedCopy> noText{};

// The value a field would keep of a plain text (see FieldText::add), or of
// none: at most maxChars bytes, a space the cut leaves at the end dropped.
std::string_view plainValue(const xml::WholeElement::Text* text, std::size_t maxChars)
{
    if (!text || text->from == text->to)
        return {noText.data(), 0};
    // Without a branch on where the cut falls, which texts of varying sizes mispredict.
    const std::size_t size = std::min(static_cast<std::size_t>(text->to - text->from), maxChars);
    return {text->from, size - static_cast<std::size_t>(text->from[size - 1] == ' ')};
}

// Puts ",lat,N": a plain value judged and copied in one pass; false for a
// value that takeCoordinate() is to judge.
bool putPlainCoordinate(LineBuffer::Line& line, const xml::AttributeValue& value, char positive, char negative,
                        unsigned limit)
{
    std::string_view text = value.text();
    const char hemisphere = takeSign(text, positive, negative);
    line.put(',');
    const std::size_t size = copyDecimal(text, limit, line.at);
    line.at += size;
    line.put(',');
    line.put(hemisphere);
    return size != 0;
}

// Which of the children of a waypoint whose text is kept a child is, in the
// order of Scanner::fields_; WholeElement::notWanted for any other. A lambda,
// of a type of its own, so that the fast path makes its compares in line.
// extensions counts as kept, though it gives no text, so that the fast path
// shows where it is (see readWholeWaypoint).
constexpr std::size_t extensionsChild = 3;
constexpr auto keptChild = [](std::string_view name) -> std::size_t {
    if (xml::isName(name, "desc"))
        return 0;
    if (xml::isName(name, "name"))
        return 1;
    if (xml::isName(name, "ele"))
        return 2;
    if (xml::isName(name, "extensions"))
        return extensionsChild;
    return xml::WholeElement::notWanted;
};

// The attributes start tags give: a waypoint's, which the fast path takes,
// then those of quilomap's element.
std::vector<std::string_view> attributeNames()
{
    std::vector<std::string_view> names{"lat", "lon"};
    names.insert(names.end(), extensionAttributes.begin(), extensionAttributes.end());
    return names;
}
constexpr std::size_t waypointAttributes = 2;

class Scanner {
public:
    Scanner(std::istream& gpx, std::ostream& csv, std::string_view gmt, std::ostream& err, std::size_t blockSize)
        : reader_(gpx, blockSize), xml_(reader_, attributeNames(), waypointAttributes), csv_(csv), gmt_(gmt), err_(err),
          lineEnd_(std::string(gmt) + '\n' + std::string(xml::paddedCopy, '\0')),
          out_(std::max({gmt.size(), PlaceExtension::maxTriple, maxZoneTriple}))
    {
    }

    ScanResult run();

private:
    bool readWholeWaypoint();
    bool writePlainLine(const std::array<const xml::WholeElement::Text*, 3>& texts);
    void endLine(LineBuffer::Line line);
    FieldText* sinkFor(std::string_view child);
    void take(const xml::Token& t);
    void startTag(const xml::Token& t);
    void endTag();
    void openWaypoint();
    void closeWaypoint();
    void flush();
    void warnings();

    xml::BlockReader reader_;
    xml::Tokenizer xml_;
    std::ostream& csv_;
    std::string_view gmt_;
    std::ostream& err_;
    const std::string lineEnd_;  // the run's triple and '\n', with xml::paddedCopy bytes after them
    LineBuffer out_;
    ScanResult result_;

    std::size_t depth_ = 0;  // elements open
    bool gpxRoot_ = false;
    std::size_t rootLine_ = 1;
    bool inWaypoint_ = false;
    bool inExtensions_ = false;  // in the waypoint's own extensions child
    bool usable_ = false;
    PlaceExtension extension_;
    std::size_t routePoints_ = 0, trackPoints_ = 0;
    Coordinate lat_, lon_;
    FieldText desc_{pdb::maxName}, name_{pdb::maxName}, ele_{maxGpxElevation};
    const std::array<FieldText*, 3> fields_{&desc_, &name_, &ele_};
    const xml::ShortText waypointTag_ = xml::shortText("wpt");
    xml::WholeElement whole_;
};

ScanResult Scanner::run()
{
    for (;;) {
        if (depth_ == 1 && gpxRoot_ && readWholeWaypoint())
            continue;
        const xml::Token& t = xml_.next();
        if (t.kind == xml::TokenKind::end)
            break;
        take(t);
    }
    result_.readFailed = reader_.failed();
    if (!reader_.refusedEncoding().empty()) {
        err_ << refusedEncoding << reader_.refusedEncoding() << '\n';
        result_.refused = true;
        return result_;
    }
    if (xml_.unfinished() != xml::Unfinished::none) {
        err_ << endsInside << unfinishedPart(xml_.unfinished()) << begunAtLine << xml_.unfinishedLine() << '\n';
        result_.unfinished = true;
    }
    if (inWaypoint_) {
        err_ << endsInside << "a waypoint" << begunAtLine << xml_.keptLine() << '\n';
        result_.unfinished = true;
        closeWaypoint();
    } else if (depth_ > 0 && gpxRoot_) {
        err_ << endsInside << "the gpx element" << begunAtLine << rootLine_ << '\n';
        result_.unfinished = true;
    }
    flush();
    if (!result_.readFailed)
        warnings();
    return result_;
}

// What a run with status 0 would not tell: a file of routes or tracks alone,
// and more lines than quilopack puts in one database.
void Scanner::warnings()
{
    if (result_.written + result_.skipped == 0 && routePoints_ + trackPoints_ > 0)
        err_ << "Warning: no waypoint in the GPX file, only " << routeAndTrackPoints(routePoints_, trackPoints_)
             << ": quiloway converts waypoints only\n";
    if (result_.written > pdb::maxLocations)
        err_ << "Warning: " << result_.written << " waypoints written, more than one database holds (at most "
             << pdb::maxLocations << "): quilopack refuses the file as it stands\n";
}

// A waypoint in its common layout, read in one go where it lies whole in the
// block, the tags of an extensions child that may hold quilomap's element
// too where they are in their common layout; from any other kept child that
// holds markup on, it is read on the general path. One whose texts are all
// plain, the common case, gives its line straight from the block, unless a
// coordinate has a fault.
bool Scanner::readWholeWaypoint()
{
    if (!xml_.readWhole(waypointTag_, keptChild, whole_))
        return false;
    const std::span<const xml::WholeElement::Text> texts = whole_.wantedTexts();
    // The last text of each field, which is the one the field keeps; and
    // the kept children that hold markup to read.
    std::array<const xml::WholeElement::Text*, 3> last{};
    std::array<bool, xml::WholeElement::maxTexts> markup{};
    bool plain = true;
    bool anyMarkup = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const xml::WholeElement::Text& text = texts[i];
        const bool extensions = text.wanted == extensionsChild;
        markup[i] = text.markup && (!extensions || xml::mayHoldElement(text, gpxextension::element));
        anyMarkup = anyMarkup || markup[i];
        if (extensions)
            continue;
        plain = plain && text.plain;
        last[text.wanted] = &text;
    }
    if (!anyMarkup && plain && writePlainLine(last)) {
        xml_.readWholeEnd(whole_);
        return true;
    }
    openWaypoint();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const xml::WholeElement::Text& text = texts[i];
        const bool extensions = text.wanted == extensionsChild;
        if (markup[i]) {
            ++depth_;
            if (extensions && xml_.readWholeTags(text, [this](const xml::Token& t) { take(t); })) {
                --depth_;
                continue;
            }
            xml_.enterWhole(text);
            return true;
        }
        if (extensions)
            continue;
        FieldText& field = *fields_[text.wanted];
        field.open();
        xml_.readWholeText(text, field);
    }
    xml_.readWholeEnd(whole_);
    closeWaypoint();
    return true;
}

// The line of a waypoint read whole whose texts are all plain, each field as
// FieldText would keep it, written from the block, where it lies followed
// by xml::paddedCopy readable bytes. False, the line not ended, where a
// coordinate is not a plain number in range: openWaypoint() then reports it.
bool Scanner::writePlainLine(const std::array<const xml::WholeElement::Text*, 3>& texts)
{
    static_assert(xml::BlockReader::padding >= xml::paddedCopy && xml::BlockReader::padding >= decimalReadable);
    const std::string_view desc = plainValue(texts[0], pdb::maxName);
    const std::string_view name = desc.empty() ? plainValue(texts[1], pdb::maxName) : desc;
    const std::vector<xml::AttributeValue>& values = xml_.attributes();
    LineBuffer::Line line = out_.lineStart();
    line.putPadded(name);
    if (!putPlainCoordinate(line, values[0], 'N', 'S', maxLatitude) ||
        !putPlainCoordinate(line, values[1], 'E', 'W', maxLongitude))
        return false;
    line.put(',');
    if (texts[2]) {
        line.putPadded(plainValue(texts[2], maxGpxElevation));
        line.put(metres);
    }
    line.put(',');
    line.putPadded(std::string_view(lineEnd_.data(), gmt_.size() + 1));
    endLine(line);
    return true;
}

void Scanner::take(const xml::Token& t)
{
    if (t.kind == xml::TokenKind::startTag) {
        startTag(t);
        if (t.selfClosing)
            endTag();
    } else {
        endTag();
    }
}

// The field that a child of a waypoint gives its text to; nullptr for other children.
FieldText* Scanner::sinkFor(std::string_view child)
{
    const std::size_t kept = keptChild(child);
    return kept < fields_.size() ? fields_[kept] : nullptr;
}

void Scanner::startTag(const xml::Token& t)
{
    if (depth_ == 0) {
        gpxRoot_ = xml::isName(t.name, "gpx");
        if (gpxRoot_)
            rootLine_ = xml_.tagLine();
    } else if (depth_ == 1 && gpxRoot_ && xml::isName(t.name, "wpt")) {
        openWaypoint();
    } else if (gpxRoot_ &&
               ((depth_ == 2 && xml::isName(t.name, "rtept")) || (depth_ == 3 && xml::isName(t.name, "trkpt")))) {
        ++(depth_ == 2 ? routePoints_ : trackPoints_);
    } else if (depth_ == 2 && inWaypoint_) {
        FieldText* sink = sinkFor(t.name);
        if (sink)
            sink->open();
        xml_.setSink(sink);
        inExtensions_ = xml::isName(t.name, "extensions");
    } else if (depth_ == 3 && inExtensions_ && t.name == gpxextension::element &&
               xml_.namespaceUri() == gpxextension::namespaceUri) {
        const std::vector<xml::AttributeValue>& values = xml_.attributes();
        extension_ = takeExtension(std::span(values).subspan(waypointAttributes));
    }
    ++depth_;
}

void Scanner::endTag()
{
    if (depth_ == 0)
        return;
    --depth_;
    if (depth_ == 2)
        xml_.setSink(nullptr);
    else if (depth_ == 1 && inWaypoint_)
        closeWaypoint();
}

void Scanner::openWaypoint()
{
    inWaypoint_ = true;
    inExtensions_ = false;
    extension_.given = false;
    xml_.keepTagLine();
    desc_.reset();
    name_.reset();
    ele_.reset();
    const std::vector<xml::AttributeValue>& values = xml_.attributes();
    const CoordinateFault lat = takeCoordinate(values[0], 'N', 'S', maxLatitude, lat_);
    const CoordinateFault lon = takeCoordinate(values[1], 'E', 'W', maxLongitude, lon_);
    usable_ = lat == CoordinateFault::none && lon == CoordinateFault::none;
    if (usable_)
        return;
    ++result_.skipped;
    if (lat == CoordinateFault::unusable || lon == CoordinateFault::unusable)
        err_ << noCoordinates;
    else
        err_ << skippedWaypoint << faultText(lat != CoordinateFault::none ? lat : lon, lat != CoordinateFault::none)
             << atLine;
    err_ << xml_.tagLine() << ": " << xml_.rawTag() << '\n';
}

void Scanner::closeWaypoint()
{
    inWaypoint_ = false;
    xml_.setSink(nullptr);
    if (!usable_)
        return;
    const std::string_view desc = desc_.value();
    const FieldText& nameField = desc.empty() ? name_ : desc_;
    std::string_view name = nameField.value();
    std::string_view ele = ele_.value();
    // quilopack reads a line that is not UTF-8 as bytes, a byte a character:
    // such a name and elevation keep that many bytes, so that every field
    // fits and the line stays one line for it.
    if ((nameField.high() && !charset::isUtf8(name)) || (ele_.high() && !charset::isUtf8(ele))) {
        name = firstBytes(name, pdb::maxName);
        ele = firstBytes(ele, maxGpxElevation);
    }
    LineBuffer::Line line = out_.lineStart();
    // The fields but the triple lie in the fields' and coordinates' own arrays.
    static_assert(FieldText::readable >= xml::paddedCopy && xml::AttributeValue::maxKept >= xml::paddedCopy);
    line.putPadded(name);
    line.put(',');
    line.putPadded(lat_.text());
    line.put(',');
    line.put(lat_.hemisphere);
    line.put(',');
    line.putPadded(lon_.text());
    line.put(',');
    line.put(lon_.hemisphere);
    line.put(',');
    const std::optional<std::string_view> given = ele_.given() ? std::optional<std::string_view>(ele) : std::nullopt;
    if (keepsStoredElevation(extension_, given)) {
        line.put(extension_.elevation());
    } else if (given) {
        line.putPadded(*given);
        line.put(metres);
    }
    line.put(',');
    line.put(extension_.given ? extension_.triple() : gmt_);
    line.put('\n');
    endLine(line);
}

void Scanner::endLine(LineBuffer::Line line)
{
    out_.lineEnd(line);
    ++result_.written;
    if (out_.full())
        flush();
}

void Scanner::flush() { out_.writeTo(csv_); }

}  // namespace

ScanResult scanWaypoints(std::istream& gpx, std::ostream& csv, std::string_view gmt, std::ostream& err,
                         std::size_t blockSize)
{
    return Scanner(gpx, csv, gmt, err, blockSize).run();
}
