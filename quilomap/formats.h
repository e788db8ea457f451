// The three map formats quilomap writes, and the choice between them.
#pragma once

#include "place.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

enum class Format { gpx, kml, geojson };

// The format of a name given with -f: "gpx", "kml" or "geojson".
std::optional<Format> formatNamed(std::string_view name);
// The format an output file's extension names (.gpx, .kml, .geojson or
// .json, either case); nothing for any other.
std::optional<Format> formatOfFile(std::string_view path);

// The namespace of quilomap's own GPX element, which keeps what a GPX
// waypoint has no place for.
constexpr std::string_view gpxExtensionNamespace = "http://quilo.example.org/xmlns/gpx/1";

// Writes the places as a whole file of the format; creator names the program.
void writeGpx(std::ostream& out, std::span<const Place> places, std::string_view creator);
void writeKml(std::ostream& out, std::span<const Place> places);
void writeGeojson(std::ostream& out, std::span<const Place> places);
void writeMap(std::ostream& out, Format format, std::span<const Place> places, std::string_view creator);

// Text gathered for a stream and written in blocks: the writers build each
// place in memory, which is faster than many small writes to a stream.
class Chunks {
public:
    explicit Chunks(std::ostream& out) : out_(out) { text_.reserve(blockSize + slack); }
    ~Chunks() { flush(); }
    Chunks(const Chunks&) = delete;
    Chunks& operator=(const Chunks&) = delete;

    std::string& text() { return text_; }
    // Writes what is gathered once it fills a block.
    void maybeFlush()
    {
        if (text_.size() >= blockSize)
            flush();
    }
    void flush()
    {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    static constexpr std::size_t blockSize = 1 << 16;
    static constexpr std::size_t slack = 4096;  // one place's text at the most, and more
    std::ostream& out_;
    std::string text_;
};
