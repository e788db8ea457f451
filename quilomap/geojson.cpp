/*
 * Writes the places as GeoJSON while pulling them one at a time from next. Text is built at a
 * cursor in the Chunks buffer and handed over after each feature, so the opening text and the
 * first feature share one room.
 */
#include "chunks.h"
#include "text.h"
#include "writers.h"

using text::Markup;
using text::put;

// GeoJSON (RFC 7946): a FeatureCollection of Point features, one a line, the
// name, the zone fields and the elevation text in properties.
void writeGeojson(std::ostream& out, const NextPlace& next)
{
    Chunks chunks(out);
    char* p = chunks.cursor();
    p = put(p, "{\"type\":\"FeatureCollection\",\"features\":[");
    bool first = true;
    for (Place place; next(place);) {
        // The comma goes before every feature but the first, since JSON allows none after the
        // last.
        p = put(p, first ? "\n" : ",\n");
        first = false;
        p = put(p, "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[");
        // GeoJSON puts longitude before latitude.
        p = text::appendDecimal<9>(p, place.lon);
        *p++ = ',';
        p = text::appendDecimal<9>(p, place.lat);
        if (place.elevation) {
            *p++ = ',';
            p = text::appendDecimal<3>(p, *place.elevation);
        }
        p = put(p, "]},\"properties\":{\"name\":\"");
        p = text::appendEscaped(p, place.name(), Markup::json);
        p = put(p, "\",\"gmtOffset\":\"");
        p = text::appendEscaped(p, place.gmt(), Markup::json);
        p = put(p, "\",\"gmtDirection\":\"");
        *p++ = place.gmtDirection;
        p = put(p, "\",\"dls\":");
        *p++ = static_cast<char>('0' + place.dls);
        p = put(p, ",\"elevation\":\"");
        p = text::appendEscaped(p, place.elevationText(), Markup::json);
        p = chunks.next(put(p, "\"}}"));
    }
    // Chunks writes only up to the position last given to next, so the closing text must be handed
    // over too.
    chunks.next(put(p, "\n]}\n"));
}
