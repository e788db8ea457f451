#include "scanner.h"

#include "blockreader.h"
#include "bytecopy.h"
#include "coordinate.h"
#include "fieldtext.h"
#include "xmltokenizer.h"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr std::string_view metres = " m";

constexpr std::string_view noCoordinates = "Error: waypoint skipped, no usable lat or lon at line ";
constexpr std::string_view refusedEncoding = "Error: cannot read a GPX file in the encoding ";
constexpr std::string_view endsInside = "Error: the GPX file ends inside ";
constexpr std::string_view begunAtLine = " begun at line ";

std::string_view unfinishedPart(Unfinished u)
{
    switch (u) {
    case Unfinished::tag:
        return "a tag";
    case Unfinished::comment:
        return "a comment";
    case Unfinished::cdata:
        return "a CDATA section";
    case Unfinished::instruction:
        return "a processing instruction";
    case Unfinished::doctype:
        return "a DOCTYPE declaration";
    case Unfinished::none:
        break;
    }
    return "";
}

enum class Child { other, desc, name, ele };

Child childOf(std::string_view name)
{
    if (isName(name, "desc"))
        return Child::desc;
    if (isName(name, "name"))
        return Child::name;
    if (isName(name, "ele"))
        return Child::ele;
    return Child::other;
}

// The bytes of a CSV line, gathered in one buffer without a library call per field.
class LineBuffer {
public:
    static constexpr std::size_t flushAt = 1 << 16;

    explicit LineBuffer(std::size_t gmtSize) : data_(flushAt + maxLine + gmtSize + paddedCopy, '\0') {}

    // Where a line goes: its bytes are put at a cursor of its own, which stays
    // in a register where the buffer's size would be read again after every byte.
    struct Cursor {
        char* at;
        void put(std::string_view text)
        {
            copyBytes(at, text.data(), text.size());
            at += text.size();
        }
        // text lies at the start of paddedCopy readable bytes.
        void putPadded(std::string_view text)
        {
            copyPadded(at, text.data(), text.size());
            at += text.size();
        }
        void put(char c) { *at++ = c; }
    };
    Cursor lineStart() { return Cursor{data_.data() + size_}; }
    void lineEnd(Cursor cursor) { size_ = static_cast<std::size_t>(cursor.at - data_.data()); }
    bool full() const { return size_ >= flushAt; }
    void writeTo(std::ostream& out)
    {
        out.write(data_.data(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    // The longest line: name and elevation of up to 4 bytes a character, two
    // coordinates cut from values of at most AttributeValue::maxValue bytes,
    // separators and hemispheres; the triple comes on top.
    static constexpr std::size_t maxLine = 4 * (pdb::maxName + maxGpxElevation) + 2 * AttributeValue::maxValue + 16;
    std::string data_;
    std::size_t size_ = 0;
};

class Scanner {
public:
    Scanner(std::istream& gpx, std::ostream& csv, std::string_view gmt, std::ostream& err, std::size_t blockSize)
        : reader_(gpx, blockSize), xml_(reader_, {"lat", "lon"}), csv_(csv), gmt_(gmt), err_(err), out_(gmt.size())
    {
    }

    ScanResult run();

private:
    FieldText* field(std::string_view child);
    void startTag(const Token& t);
    void endTag();
    void openWaypoint();
    void closeWaypoint();
    void flush();

    BlockReader reader_;
    XmlTokenizer xml_;
    std::ostream& csv_;
    std::string_view gmt_;
    std::ostream& err_;
    LineBuffer out_;
    ScanResult result_;

    std::size_t depth_ = 0;  // elements open
    bool gpxRoot_ = false;
    std::size_t rootLine_ = 1;
    bool inWaypoint_ = false;
    bool usable_ = false;
    Coordinate lat_, lon_;
    FieldText desc_{pdb::maxName}, name_{pdb::maxName}, ele_{maxGpxElevation};
    const xmlbytes::ShortText waypointTag_ = xmlbytes::shortText("wpt");
};

ScanResult Scanner::run()
{
    for (;;) {
        // Most of a waypoint's markup: its children and its end tag, read
        // whole where they lie in the block, without a token each.
        if (inWaypoint_ && depth_ == 2) {
            while (xml_.quickElement([this](std::string_view name) { return field(name); })) {}
            if (xml_.quickEndTag()) {
                endTag();
                continue;
            }
        }
        // A waypoint's start tag in its common layout, without a token.
        if (depth_ == 1 && gpxRoot_ && xml_.quickStartTag(waypointTag_)) {
            openWaypoint();
            ++depth_;
            continue;
        }
        const Token& t = xml_.next();
        if (t.kind == TokenKind::end)
            break;
        if (t.kind == TokenKind::startTag) {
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
    if (xml_.unfinished() != Unfinished::none) {
        err_ << endsInside << unfinishedPart(xml_.unfinished()) << begunAtLine << xml_.unfinishedLine() << '\n';
        result_.unfinished = true;
    }
    if (inWaypoint_) {
        err_ << endsInside << "a waypoint" << begunAtLine << xml_.pinnedLine() << '\n';
        result_.unfinished = true;
        closeWaypoint();
    } else if (depth_ > 0 && gpxRoot_) {
        err_ << endsInside << "the gpx element" << begunAtLine << rootLine_ << '\n';
        result_.unfinished = true;
    }
    flush();
    return result_;
}

// The field that a child of a waypoint gives its text to; nullptr for other children.
FieldText* Scanner::field(std::string_view child)
{
    switch (childOf(child)) {
    case Child::desc:
        return &desc_;
    case Child::name:
        return &name_;
    case Child::ele:
        return &ele_;
    case Child::other:
        break;
    }
    return nullptr;
}

void Scanner::startTag(const Token& t)
{
    if (depth_ == 0) {
        gpxRoot_ = isName(t.name, "gpx");
        if (gpxRoot_)
            rootLine_ = xml_.tokenLine();
    } else if (depth_ == 1 && gpxRoot_ && isName(t.name, "wpt")) {
        openWaypoint();
    } else if (depth_ == 2 && inWaypoint_) {
        FieldText* sink = field(t.name);
        if (sink)
            sink->open();
        xml_.setSink(sink);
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
    xml_.pin();
    desc_.reset();
    name_.reset();
    ele_.reset();
    const std::vector<AttributeValue>& values = xml_.attributes();
    const bool lat = takeCoordinate(values[0], 'N', 'S', lat_);
    const bool lon = takeCoordinate(values[1], 'E', 'W', lon_);
    usable_ = lat && lon;
    if (!usable_) {
        err_ << noCoordinates << xml_.tokenLine() << ": " << xml_.rawTag() << '\n';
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
    LineBuffer::Cursor line = out_.lineStart();
    // The fields but the triple lie in the fields' and coordinates' own arrays.
    static_assert(FieldText::readable >= paddedCopy && AttributeValue::maxValue >= paddedCopy);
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
    if (ele_.given()) {
        line.putPadded(ele_.value());
        line.put(metres);
    }
    line.put(',');
    line.put(gmt_);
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
