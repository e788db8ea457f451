#include "formats.h"
#include "text.h"

// GeoJSON (RFC 7946): a FeatureCollection of Point features, one a line, the
// name, the zone fields and the elevation text in properties.
void writeGeojson(std::ostream& out, std::span<const Place> places)
{
    using text::Markup;
    Chunks chunks(out);
    std::string& t = chunks.text();
    t += "{\"type\":\"FeatureCollection\",\"features\":[";
    bool first = true;
    for (const Place& p : places) {
        t += first ? "\n" : ",\n";
        first = false;
        t += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
        text::appendDecimal(t, p.lon, 9);
        t += ',';
        text::appendDecimal(t, p.lat, 9);
        if (p.elevation) {
            t += ',';
            text::appendDecimal(t, *p.elevation, 3);
        }
        t += "]},\"properties\":{\"name\":\"";
        text::appendEscaped(t, p.name, Markup::json);
        t += "\",\"gmtOffset\":\"";
        text::appendEscaped(t, p.gmt, Markup::json);
        t += "\",\"gmtDirection\":\"";
        t += p.gmtDirection;
        t += "\",\"dls\":";
        t += static_cast<char>('0' + p.dls);
        t += ",\"elevation\":\"";
        text::appendEscaped(t, p.elevationText, Markup::json);
        t += "\"}}";
        chunks.maybeFlush();
    }
    t += "\n]}\n";
}
