#include "coordinate.h"

#include "fieldtext.h"

#include <cstring>

namespace {

// The first maxChars characters of text, a UTF-8 sequence counting as one.
std::string_view firstChars(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == maxChars)
            return text.substr(0, i);
    return text;
}

}  // namespace

bool takeOtherCoordinate(const xml::AttributeValue& value, char positive, char negative, Coordinate& to)
{
    if (!value.present || !value.closed)
        return false;
    std::string_view text = value.text();
    if (!value.moreText)
        while (!text.empty() && xml::isSpace(text.back()))
            text.remove_suffix(1);
    const char hemisphere = takeSign(text, positive, negative);
    text = firstChars(text, pdb::maxCoordinate);
    if (text.empty())
        return false;
    for (const char c : text)
        if (isLeftOut(c) || (xml::isSpace(c) && c != ' '))
            return false;
    std::memcpy(to.bytes.data(), text.data(), text.size());
    to.size = text.size();
    to.hemisphere = hemisphere;
    return true;
}
