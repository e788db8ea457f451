/*
 * Decodes what a reference names, such as amp or #x41, and appends it as UTF-8: the five
 * predefined entities are tried first, then decimal or hex numbers. On false the string is
 * unchanged.
 */
#include "xmlreference.h"

#include "charset.h"

#include <array>
#include <utility>

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

bool decodeReference(std::string_view name, std::string& out)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{
        {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}}};
    for (const auto& [entity, c] : entities)
        if (name == entity) {
            out += c;
            return true;
        }
    if (!name.starts_with('#') || name.size() < 2)
        return false;
    name.remove_prefix(1);
    const bool hex = name.front() == 'x';
    if (hex)
        name.remove_prefix(1);
    // "#x" passes the size check above but leaves no digits here.
    if (name.empty())
        return false;
    char32_t c = 0;
    for (const char d : name) {
        int v = -1;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        if (v < 0)
            return false;
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        // Checked after each digit, so the next c * 16 + 15 fits in 32 bits however long the
        // number.
        if (c > 0x10FFFF)
            return false;
    }
    // Refuses 0 and the surrogates D800 to DFFF, which pass the limit above.
    if (!isXmlChar(c))
        return false;
    std::array<char, 4> bytes{};
    out.append(bytes.data(), charset::encodeUtf8(c, bytes.data()));
    return true;
}
