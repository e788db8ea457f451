/*
 * Finds the encoding an XML file declares and maps single bytes to characters. The name
 * declaredEncoding() takes from the start of a file can be given to encodingNamed(), and
 * characterOf() then serves the single-byte encodings. No state is kept between calls, and a
 * missing declaration gives an empty name, which counts as UTF-8.
 */
#include "encoding.h"

#include "bytes.h"

#include <array>
#include <cstddef>

namespace xml {

namespace {

// Encoding names are compared without regard to the case of ASCII letters.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only a is folded, so b must be given in upper case.
        const char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != b[i])
            return false;
    }
    return true;
}

}  // namespace

std::string declaredEncoding(std::string_view start)
{
    // The size is tested before start[5] is read. The white space asked for there keeps out an
    // instruction such as <?xml-stylesheet.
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
    // Also true when a quote is never closed, as the loop then runs to the end.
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
    // Without a closing quote find() gives npos, and the rest of the declaration is the value.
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
    // A byte whose table entry is zero keeps its own value, as in latin1.
    if (encoding == Encoding::windows1252 && byte >= 0x80 && byte < 0xA0 && unicode::windows1252High[byte - 0x80] != 0)
        return unicode::windows1252High[byte - 0x80];
    return byte;
}

}  // namespace xml
