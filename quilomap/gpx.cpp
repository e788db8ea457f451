/*
 * Writes the places as GPX, pulling them one at a time from next. The heading is handed to Chunks
 * before the loop, then each waypoint as it ends, so each starts with the full room at the cursor.
 * The position that next returns must replace p, because a full block moves the remaining text to
 * the front.
 */
#include "chunks.h"
#include "gpxextension.h"
#include "text.h"
#include "writers.h"

using text::Markup;
using text::put;

namespace {

// An attribute's name and its value's opening quote, a space before them.
char* attributeStart(char* p, std::string_view name)
{
    *p++ = ' ';
    p = put(p, name);
    // Leaves the value open: the caller writes it, escaped where it is text, and then the closing
    // quote.
    return put(p, "=\"");
}

}  // namespace

// GPX 1.1: a wpt a place, its children in the schema's order (ele, name,
// extensions); quilomap's element in extensions keeps the zone fields and the
// elevation text.
void writeGpx(std::ostream& out, const NextPlace& next, std::string_view creator)
{
    Chunks chunks(out);
    char* p = chunks.cursor();
    p = put(p, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"");
    p = text::appendEscaped(p, creator, Markup::xmlAttribute);
    p = put(p, "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:");
    p = put(p, gpxextension::prefix);
    p = put(p, "=\"");
    p = put(p, gpxextension::namespaceUri);
    p = chunks.next(put(p, "\">\n"));
    for (Place place; next(place);) {
        p = put(p, "<wpt lat=\"");
        p = text::appendDecimal<9>(p, place.lat);
        p = put(p, "\" lon=\"");
        p = text::appendDecimal<9>(p, place.lon);
        p = put(p, "\">\n");
        // Without a number the element is left out, but the elevation text still goes into the
        // extension below.
        if (place.elevation) {
            p = put(p, "  <ele>");
            p = text::appendDecimal<3>(p, *place.elevation);
            p = put(p, "</ele>\n");
        }
        p = put(p, "  <name>");
        p = text::appendEscaped(p, place.name(), Markup::xmlText);
        p = put(p, "</name>\n  <extensions>\n    <");
        p = put(p, gpxextension::prefix);
        p = put(p, ":");
        p = put(p, gpxextension::element);
        p = attributeStart(p, gpxextension::gmtOffset);
        p = text::appendEscaped(p, place.gmt(), Markup::xmlAttribute);
        // The quote put first closes the value before it; the last attribute's is closed with the
        // element.
        p = attributeStart(put(p, "\""), gpxextension::gmtDirection);
        *p++ = place.gmtDirection;
        p = attributeStart(put(p, "\""), gpxextension::dls);
        *p++ = static_cast<char>('0' + place.dls);
        p = attributeStart(put(p, "\""), gpxextension::elevation);
        p = text::appendEscaped(p, place.elevationText(), Markup::xmlAttribute);
        p = chunks.next(put(p, "\"/>\n  </extensions>\n</wpt>\n"));
    }
    chunks.next(put(p, "</gpx>\n"));
}
