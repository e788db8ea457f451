#include "formats.h"
#include "text.h"

// GPX 1.1: a wpt a place, its children in the schema's order (ele, name,
// extensions); quilomap's element in extensions keeps the zone fields and the
// elevation text.
void writeGpx(std::ostream& out, std::span<const Place> places, std::string_view creator)
{
    using text::Markup;
    Chunks chunks(out);
    std::string& t = chunks.text();
    t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"";
    text::appendEscaped(t, creator, Markup::xmlAttribute);
    t += "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:quilo=\"";
    t += gpxExtensionNamespace;
    t += "\">\n";
    for (const Place& p : places) {
        t += "<wpt lat=\"";
        text::appendDecimal(t, p.lat, 9);
        t += "\" lon=\"";
        text::appendDecimal(t, p.lon, 9);
        t += "\">\n";
        if (p.elevation) {
            t += "  <ele>";
            text::appendDecimal(t, *p.elevation, 3);
            t += "</ele>\n";
        }
        t += "  <name>";
        text::appendEscaped(t, p.name, Markup::xmlText);
        t += "</name>\n  <extensions>\n    <quilo:place gmtOffset=\"";
        text::appendEscaped(t, p.gmt, Markup::xmlAttribute);
        t += "\" gmtDirection=\"";
        t += p.gmtDirection;
        t += "\" dls=\"";
        t += static_cast<char>('0' + p.dls);
        t += "\" elevation=\"";
        text::appendEscaped(t, p.elevationText, Markup::xmlAttribute);
        t += "\"/>\n  </extensions>\n</wpt>\n";
        chunks.maybeFlush();
    }
    t += "</gpx>\n";
}
