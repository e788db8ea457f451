#include "encoding.h"

#include "bytes.h"

#include <array>
#include <cstddef>

namespace xml {

namespace {

// windows-1252's characters for bytes 0x80 to 0x9F; 0 where it leaves a byte
// undefined, which keeps its ISO-8859-1 meaning. Every other byte is the
// character of its value, as in ISO-8859-1.
constexpr std::array<char32_t, 32> windows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// Encoding names are compared without regard to the case of ASCII letters.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != b[i])
            return false;
    }
    return true;
}

}  // namespace

std::string declaredEncoding(std::string_view start)
{
    if (!start.starts_with("<?xml") || start.size() < 6 || !isSpace(start[5]))
        return {};
    const std::size_t close = start.substr(0, maxDeclaration).find("?>");
    if (close == std::string_view::npos)
        return {};
    std::string_view decl = start.substr(0, close);
    // The word outside the quoted values: inside one (version="1.encoding")
    // it is not the name.
    std::size_t at = 0;
    for (char quote = 0; at < decl.size(); ++at) {
        if (quote != 0) {
            if (decl[at] == quote)
                quote = 0;
        } else if (decl[at] == '"' || decl[at] == '\'') {
            quote = decl[at];
        } else if (decl.substr(at).starts_with("encoding")) {
            break;
        }
    }
    if (at == decl.size())
        return {};
    decl.remove_prefix(at + 8);
    while (!decl.empty() && isSpace(decl.front()))
        decl.remove_prefix(1);
    if (decl.empty() || decl.front() != '=')
        return {};
    decl.remove_prefix(1);
    while (!decl.empty() && isSpace(decl.front()))
        decl.remove_prefix(1);
    if (decl.empty() || (decl.front() != '"' && decl.front() != '\''))
        return {};
    const char quote = decl.front();
    decl.remove_prefix(1);
    return std::string(decl.substr(0, decl.find(quote)));
}

Encoding encodingNamed(std::string_view name)
{
    if (name.empty() || sameName(name, "UTF-8") || sameName(name, "US-ASCII"))
        return Encoding::utf8;
    if (sameName(name, "ISO-8859-1") || sameName(name, "ISO_8859-1") || sameName(name, "LATIN1"))
        return Encoding::latin1;
    if (sameName(name, "WINDOWS-1252") || sameName(name, "CP1252"))
        return Encoding::windows1252;
    return Encoding::other;
}

char32_t characterOf(unsigned char byte, Encoding encoding)
{
    if (encoding == Encoding::windows1252 && byte >= 0x80 && byte < 0xA0 && windows1252High[byte - 0x80] != 0)
        return windows1252High[byte - 0x80];
    return byte;
}

char* encodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | c >> 6);
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | c >> 12);
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | c >> 18);
        *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace xml
