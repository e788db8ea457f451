/*
 * Picks a map format from an option's name or a file's extension, and passes the places to that
 * format's writer. Places come through a function called once for each, so a writer needs no list.
 */
#include "formats.h"

#include "charset.h"

std::optional<Format> formatNamed(std::string_view name)
{
    if (name == "gpx")
        return Format::gpx;
    if (name == "kml")
        return Format::kml;
    if (name == "geojson")
        return Format::geojson;
    return std::nullopt;
}

std::optional<Format> formatOfFile(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view base = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    // Searched only after the last slash, so a dot in a directory name does not count: "a.b/tour"
    // has no extension, while "a.b/tour.kml" gives KML.
    const std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string extension = charset::upperAscii(base.substr(dot + 1));
    if (extension == "GPX")
        return Format::gpx;
    if (extension == "KML")
        return Format::kml;
    if (extension == "GEOJSON" || extension == "JSON")
        return Format::geojson;
    return std::nullopt;
}

NextPlace eachOf(std::span<const Place> places)
{
    // The span owns nothing, so the places must outlive the returned function.
    return [places, i = std::size_t{0}](Place& p) mutable {
        if (i == places.size())
            return false;
        p = places[i++];
        return true;
    };
}

void writeMap(std::ostream& out, Format format, const NextPlace& next, std::string_view creator)
{
    switch (format) {
    case Format::gpx:
        return writeGpx(out, next, creator);
    case Format::kml:
        return writeKml(out, next);
    case Format::geojson:
        return writeGeojson(out, next);
    }
}
