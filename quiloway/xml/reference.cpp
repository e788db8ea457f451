/*
 * Turns what follows a '&' into text. readReference() collects the name up to ';' in a small
 * buffer, so that it may span blocks, and decodeReference() converts it. A name that cannot be
 * converted or is not closed comes back as written, so nothing of the input is lost.
 */
#include "reference.h"

#include "encoding.h"

#include <utility>

namespace xml {

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::size_t decodeReference(std::string_view name, char* out)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{
        {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}}};
    for (const auto& [entity, c] : entities)
        if (name == entity) {
            *out = c;
            return 1;
        }
    if (!name.starts_with('#') || name.size() < 2)
        return 0;
    name.remove_prefix(1);
    const bool hex = name.front() == 'x';
    if (hex)
        name.remove_prefix(1);
    if (name.empty())
        return 0;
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
            return 0;
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        // Testing after each digit keeps c small enough that the next multiplication by 16 cannot
        // overflow 32 bits, however many digits follow.
        if (c > 0x10FFFF)
            return 0;
    }
    if (!isXmlChar(c))
        return 0;
    // For #xE9, c is 14 * 16 + 9 = 233, written as two bytes.
    return static_cast<std::size_t>(encodeUtf8(c, out) - out);
}

ReferenceText readReference(Cursor& in)
{
    ReferenceText r;
    std::array<char, ReferenceText::maxWritten> name{};
    std::size_t size = 0;
    for (;;) {
        const int c = in.peek();
        if (c == ';' && size > 0) {
            in.advance();
            const std::string_view written(name.data(), size);
            r.size = decodeReference(written, r.bytes.data());
            if (r.size == 0) {
                r.bytes[0] = '&';
                written.copy(r.bytes.data() + 1, size);
                r.bytes[size + 1] = ';';
                r.size = size + 2;
            }
            return r;
        }
        // The byte that stops the name stays in hand for the caller. A ';' gets here only with an
        // empty name, so &; gives '&' and leaves the ';'.
        if (isNameEnd(c) || c == ';' || c == '&' || size == ReferenceText::maxWritten)
            break;
        name[size++] = static_cast<char>(c);
        in.advance();
    }
    r.bytes[0] = '&';
    std::string_view(name.data(), size).copy(r.bytes.data() + 1, size);
    r.size = size + 1;
    return r;
}

}  // namespace xml
