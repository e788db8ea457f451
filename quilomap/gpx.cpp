#include "formats.h"
#include "text.h"

using text::Markup;
using text::put;

// GPX 1.1: a wpt a place, its children in the schema's order (ele, name,
// extensions); quilomap's element in extensions keeps the zone fields and the
// elevation text.
void writeGpx(std::ostream& out, const NextPlace& next, std::string_view creator)
{
    Chunks chunks(out);
    char* p = chunks.cursor();
    p = put(p, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"");
    p = text::appendEscaped(p, creator, Markup::xmlAttribute);
    p = put(p, "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:quilo=\"");
    p = put(p, gpxExtensionNamespace);
    p = chunks.next(put(p, "\">\n"));
    for (Place place; next(place);) {
        p = put(p, "<wpt lat=\"");
        p = text::appendDecimal<9>(p, place.lat);
        p = put(p, "\" lon=\"");
        p = text::appendDecimal<9>(p, place.lon);
        p = put(p, "\">\n");
        if (place.elevation) {
            p = put(p, "  <ele>");
            p = text::appendDecimal<3>(p, *place.elevation);
            p = put(p, "</ele>\n");
        }
        p = put(p, "  <name>");
        p = text::appendEscaped(p, place.name(), Markup::xmlText);
        p = put(p, "</name>\n  <extensions>\n    <quilo:place gmtOffset=\"");
        p = text::appendEscaped(p, place.gmt(), Markup::xmlAttribute);
        p = put(p, "\" gmtDirection=\"");
        *p++ = place.gmtDirection;
        p = put(p, "\" dls=\"");
        *p++ = static_cast<char>('0' + place.dls);
        p = put(p, "\" elevation=\"");
        p = text::appendEscaped(p, place.elevationText(), Markup::xmlAttribute);
        p = chunks.next(put(p, "\"/>\n  </extensions>\n</wpt>\n"));
    }
    chunks.next(put(p, "</gpx>\n"));
}
