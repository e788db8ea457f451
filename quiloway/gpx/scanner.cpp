#include "scanner.h"

#include "coordinate.h"
#include "csvline.h"
#include "extension.h"
#include "fieldtext.h"
#include "xml/blockreader.h"
#include "xml/tokenizer.h"

#include <array>
#include <string>

namespace {

constexpr std::string_view metres = " m";

constexpr std::string_view noCoordinates = "Error: waypoint skipped, no usable lat or lon at line ";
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
          out_(std::max(gmt.size(), PlaceExtension::maxTriple))
    {
    }

    ScanResult run();

private:
    bool readWholeWaypoint();
    FieldText* sinkFor(std::string_view child);
    void startTag(const xml::Token& t);
    void endTag();
    void openWaypoint();
    void closeWaypoint();
    void flush();

    xml::BlockReader reader_;
    xml::Tokenizer xml_;
    std::ostream& csv_;
    std::string_view gmt_;
    std::ostream& err_;
    LineBuffer out_;
    ScanResult result_;

    std::size_t depth_ = 0;  // elements open
    bool gpxRoot_ = false;
    std::size_t rootLine_ = 1;
    bool inWaypoint_ = false;
    bool inExtensions_ = false;  // in the waypoint's own extensions child
    bool usable_ = false;
    PlaceExtension extension_;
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
        if (t.kind == xml::TokenKind::startTag) {
            startTag(t);
            if (t.selfClosing)
                endTag();
        } else {
            endTag();
        }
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
    return result_;
}

// A waypoint in its common layout, read in one go where it lies whole in the
// block; one with a kept child that holds markup is read on the general path
// from its content on, unless that child is extensions without quilomap's element.
bool Scanner::readWholeWaypoint()
{
    if (!xml_.readWhole(waypointTag_, keptChild, whole_))
        return false;
    openWaypoint();
    for (const xml::WholeElement::Text& text : whole_.wantedTexts()) {
        if (text.markup && (text.wanted != extensionsChild || xml::mayHoldElement(text, gpxextension::element))) {
            xml_.enterWhole();
            ++depth_;
            return true;
        }
    }
    for (const xml::WholeElement::Text& text : whole_.wantedTexts()) {
        if (text.wanted == extensionsChild)
            continue;
        FieldText& field = *fields_[text.wanted];
        field.open();
        xml_.readWholeText(text, field);
    }
    xml_.readWholeEnd(whole_);
    closeWaypoint();
    return true;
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
    const bool lat = takeCoordinate(values[0], 'N', 'S', lat_);
    const bool lon = takeCoordinate(values[1], 'E', 'W', lon_);
    usable_ = lat && lon;
    if (!usable_) {
        err_ << noCoordinates << xml_.tagLine() << ": " << xml_.rawTag() << '\n';
        ++result_.skipped;
    }
}

void Scanner::closeWaypoint()
{
    inWaypoint_ = false;
    xml_.setSink(nullptr);
    if (!usable_)
        return;
    const std::string_view desc = desc_.value();
    LineBuffer::Line line = out_.lineStart();
    // The fields but the triple lie in the fields' and coordinates' own arrays.
    static_assert(FieldText::readable >= xml::paddedCopy && xml::AttributeValue::maxKept >= xml::paddedCopy);
    line.putPadded(desc.empty() ? name_.value() : desc);
    line.put(',');
    line.putPadded(lat_.text());
    line.put(',');
    line.put(lat_.hemisphere);
    line.put(',');
    line.putPadded(lon_.text());
    line.put(',');
    line.put(lon_.hemisphere);
    line.put(',');
    const std::optional<std::string_view> ele =
        ele_.given() ? std::optional<std::string_view>(ele_.value()) : std::nullopt;
    if (keepsStoredElevation(extension_, ele)) {
        line.put(extension_.elevation);
    } else if (ele) {
        line.putPadded(*ele);
        line.put(metres);
    }
    line.put(',');
    line.put(extension_.given ? std::string_view(extension_.triple) : gmt_);
    line.put('\n');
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
