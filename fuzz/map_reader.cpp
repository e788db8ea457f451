// quilomap over arbitrary bytes as its one input, read as a database or a CSV
// file, in each format. It must end with 0 and a well-formed map, or with 1,
// a message and nothing written. expat judges the GPX and KML; the GeoJSON
// must be valid UTF-8 whose strings, arrays and objects are balanced.
#include "driver.h"

#include <expat.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isWellFormedXml(std::string_view text)
{
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    const bool good = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return good;
}

// UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t cp = length == 1 ? b : b & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Strings closed, with no control byte in them and only JSON's escapes;
// brackets and braces nested and closed; nothing but white space after.
bool isBalancedJson(std::string_view text)
{
    std::vector<char> open;
    bool inString = false;
    bool ended = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                if (++i == text.size() || std::string_view("\"\\/bfnrtu").find(text[i]) == std::string_view::npos)
                    return false;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (ended && c != '\n' && c != ' ')
            return false;
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            open.push_back(c == '[' ? ']' : '}');
        } else if (c == ']' || c == '}') {
            if (open.empty() || open.back() != c)
                return false;
            open.pop_back();
            ended = open.empty();
        }
    }
    return !inString && open.empty() && ended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string format : {"gpx", "kml", "geojson"}) {
        std::istringstream in(bytes);
        std::ostringstream out;
        std::ostringstream err;
        const int status = runQuilomap({"-f", format, "-"}, in, out, err);
        const std::string map = out.str();
        const std::string messages = err.str();
        if (status != 0) {
            check(status == 1 && map.empty() && messages.starts_with("quilomap: standard input"));
            continue;
        }
        check(isUtf8(map));
        check(format == "geojson" ? isBalancedJson(map) : isWellFormedXml(map));
    }
    return 0;
}
