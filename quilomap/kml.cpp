#include "formats.h"
#include "text.h"

namespace {

void appendData(std::string& t, std::string_view name, std::string_view value, bool handheld)
{
    t += "      <Data name=\"";
    t += name;
    t += "\"><value>";
    if (handheld)
        text::appendEscaped(t, value, text::Markup::xmlText);
    else
        t += value;
    t += "</value></Data>\n";
}

}  // namespace

// KML 2.2: a Placemark a place, with its name, the zone fields and the
// elevation text in ExtendedData, and a Point at lon,lat[,ele].
void writeKml(std::ostream& out, std::span<const Place> places)
{
    Chunks chunks(out);
    std::string& t = chunks.text();
    t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
    for (const Place& p : places) {
        t += "  <Placemark>\n    <name>";
        text::appendEscaped(t, p.name, text::Markup::xmlText);
        t += "</name>\n    <ExtendedData>\n";
        appendData(t, "gmtOffset", p.gmt, true);
        appendData(t, "gmtDirection", std::string_view(&p.gmtDirection, 1), false);
        const char dls = static_cast<char>('0' + p.dls);
        appendData(t, "dls", std::string_view(&dls, 1), false);
        appendData(t, "elevation", p.elevationText, true);
        t += "    </ExtendedData>\n    <Point><coordinates>";
        text::appendDecimal(t, p.lon, 9);
        t += ',';
        text::appendDecimal(t, p.lat, 9);
        if (p.elevation) {
            t += ',';
            text::appendDecimal(t, *p.elevation, 3);
        }
        t += "</coordinates></Point>\n  </Placemark>\n";
        chunks.maybeFlush();
    }
    t += "</Document>\n</kml>\n";
}
