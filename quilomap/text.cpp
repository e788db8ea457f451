#include "text.h"

#include "charset.h"

#include <array>
#include <charconv>

namespace text {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

bool isControl(unsigned char b) { return b < 0x20; }

// The escape of an ASCII byte for the markup, or empty where it stands as it is.
std::string_view escapeOf(unsigned char b, Markup markup, std::array<char, 8>& room)
{
    if (markup == Markup::json) {
        switch (b) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
        }
        if (!isControl(b))
            return {};
        constexpr std::string_view hex = "0123456789abcdef";
        room = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF]};
        return {room.data(), 6};
    }
    const bool attribute = markup == Markup::xmlAttribute;
    switch (b) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return attribute ? "&quot;" : std::string_view{};
    case '\t':
        return attribute ? "&#9;" : std::string_view{};
    case '\n':
        return attribute ? "&#10;" : std::string_view{};
    case '\r':
        return "&#13;";
    default:
        return isControl(b) ? replacement : std::string_view{};
    }
}

// Bytes that need no work in any markup: printable ASCII but for the few escaped.
constexpr std::array<bool, 256> plain = [] {
    std::array<bool, 256> p{};
    for (std::size_t b = 0x20; b < 0x7F; ++b)
        p[b] = b != '&' && b != '<' && b != '>' && b != '"' && b != '\\';
    return p;
}();

}  // namespace

void appendEscaped(std::string& out, std::string_view handheld, Markup markup)
{
    std::array<char, 8> room{};
    for (std::size_t i = 0; i < handheld.size();) {
        std::size_t run = i;
        while (run < handheld.size() && plain[static_cast<unsigned char>(handheld[run])])
            ++run;
        out.append(handheld.substr(i, run - i));
        if (run == handheld.size())
            break;
        const auto b = static_cast<unsigned char>(handheld[run]);
        if (b >= 0x80) {
            std::array<char, charset::maxUtf8Bytes> utf8{};
            out.append(utf8.data(), static_cast<std::size_t>(charset::toUtf8(b, utf8.data()) - utf8.data()));
        } else if (const std::string_view escape = escapeOf(b, markup, room); !escape.empty()) {
            out.append(escape);
        } else {
            out.push_back(static_cast<char>(b));
        }
        i = run + 1;
    }
}

void appendDecimal(std::string& out, std::int64_t value, int places)
{
    if (value < 0)
        out.push_back('-');
    std::uint64_t size = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::uint64_t scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    std::array<char, 24> digits{};
    const auto whole = std::to_chars(digits.data(), digits.data() + digits.size(), size / scale).ptr;
    out.append(digits.data(), whole);
    std::uint64_t fraction = size % scale;
    if (fraction == 0)
        return;
    int shown = places;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --shown;
    }
    out.push_back('.');
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), fraction).ptr;
    out.append(static_cast<std::size_t>(shown - (end - digits.data())), '0');
    out.append(digits.data(), end);
}

}  // namespace text
