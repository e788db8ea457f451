/*
 * Streams places as KML through one moving cursor: each put or append returns where the text
 * ended, and chunks.next takes that end and gives the place to write on. writeKml pulls places
 * from next one at a time until it returns false, so the whole set is never gathered here.
 */
#include "chunks.h"
#include "text.h"
#include "writers.h"

using text::put;

namespace {

char* putData(char* p, std::string_view name, std::string_view handheld)
{
    p = put(p, "      <Data name=\"");
    p = put(p, name);
    p = put(p, "\"><value>");
    p = text::appendEscaped(p, handheld, text::Markup::xmlText);
    return put(p, "</value></Data>\n");
}

}  // namespace

// KML 2.2: a Placemark a place, with its name, the zone fields and the
// elevation text in ExtendedData, and a Point at lon,lat[,ele].
void writeKml(std::ostream& out, const NextPlace& next)
{
    Chunks chunks(out);
    char* p = chunks.cursor();
    p = chunks.next(put(
        p, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"));
    for (Place place; next(place);) {
        p = put(p, "  <Placemark>\n    <name>");
        p = text::appendEscaped(p, place.name(), text::Markup::xmlText);
        p = put(p, "</name>\n    <ExtendedData>\n");
        p = putData(p, "gmtOffset", place.gmt());
        p = putData(p, "gmtDirection", std::string_view(&place.gmtDirection, 1));
        // One character is enough because a Place keeps dls a single digit: 3 becomes '3'.
        const char dls = static_cast<char>('0' + place.dls);
        p = putData(p, "dls", std::string_view(&dls, 1));
        p = putData(p, "elevation", place.elevationText());
        p = put(p, "    </ExtendedData>\n    <Point><coordinates>");
        // Longitude is in billionths of a degree, hence nine decimals: -73500000000 stands for
        // -73.5. The elevation below is in millimetres, hence three.
        p = text::appendDecimal<9>(p, place.lon);
        *p++ = ',';
        p = text::appendDecimal<9>(p, place.lat);
        if (place.elevation) {
            *p++ = ',';
            p = text::appendDecimal<3>(p, *place.elevation);
        }
        p = chunks.next(put(p, "</coordinates></Point>\n  </Placemark>\n"));
    }
    chunks.next(put(p, "</Document>\n</kml>\n"));
}
