#include "number.h"

#include "fieldcopy.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The value of a digit character; above 9 for any other character.
unsigned digitValue(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

// Up to this many whole digits add up exactly in an integer, as they do in a
// double: both hold every integer below 10^15 exactly.
constexpr std::size_t exactDigits = 15;

// The value of the digits of a fraction, each step from its last digit on a
// tenth of the one before plus the digit: the steps wait on each other. The
// first three steps for each last three digits are taken from a table.
constexpr auto lastThreeDigits = [] {
    std::array<double, 1000> steps{};
    for (unsigned i = 0; i < steps.size(); ++i)
        steps[i] = ((0.0 / 10 + i % 10) / 10 + i / 10 % 10) / 10 + i / 100;
    return steps;
}();

double fraction(const char* first, const char* end)
{
    double f = 0;
    const char* q = end;
    if (end - first >= 3) {
        q -= 3;
        f = lastThreeDigits[digitValue(q[0]) * 100 + digitValue(q[1]) * 10 + digitValue(q[2])];
    }
    while (q != first)
        f = f / 10 + digitValue(*--q);
    return f;
}

// The number reader. Checking a field needs only the character that stops
// it; without the value it skips the divisions, which take most of the time.
template <bool withValue>
Number read(std::string_view str)
{
    const char* p = str.data();
    const char* const end = p + str.size();
    std::uint64_t exact = 0;
    double whole = 0;  // the whole part, from its 16th digit on
    std::size_t digits = 0;
    for (; p != end; ++p, ++digits) {
        const unsigned digit = digitValue(*p);
        if (digit > 9)
            break;
        if constexpr (withValue) {
            if (digits < exactDigits)
                exact = exact * 10 + digit;
            else
                whole = (digits == exactDigits ? static_cast<double>(exact) : whole) * 10 + digit;
        }
    }
    if (p != end && *p != '.' && *p != ':')
        return {invalidNumber, false, *p};
    Number n;
    if constexpr (withValue)
        n.value = digits > exactDigits ? whole : static_cast<double>(exact);
    if (p == end)
        return n;
    if (*p == '.') {
        // The fraction is read from its last character: the last that is not a digit stops it.
        for (const char* q = end; q-- != p + 1;) {
            if (digitValue(*q) > 9)
                return {invalidNumber, false, *q};
        }
        if constexpr (withValue)
            n.value += fraction(p + 1, end) / 10;
        return n;
    }
    const Number minutes = read<withValue>(std::string_view(p + 1, end));
    return {n.value + minutes.value / 60, minutes.valid, minutes.invalid};
}

}  // namespace

Number parse(std::string_view str) { return read<true>(str); }

namespace {

// Bit 7 of each byte of the result is set where word holds a byte that is
// not a digit. Each byte is moved so that a digit becomes 0 to 9, and the
// rest show in bit 7 after adding 0x76, which no byte carries out of.
std::uint64_t nonDigits(std::uint64_t word)
{
    constexpr std::uint64_t digitZero = 0x3030303030303030U;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FU;
    constexpr std::uint64_t aboveNine = 0x7676767676767676U;
    constexpr std::uint64_t high = 0x8080808080808080U;
    const std::uint64_t x = word ^ digitZero;
    return (((x & low7) + aboveNine) | x) & high;
}

// plainDot's answer for text that is not digits around at most one '.'.
constexpr std::size_t notPlain = ~std::size_t{0};

// Where text is digits around at most one '.': the position of the '.', or
// size where there is none; notPlain for any other text. A plain number, not
// an optional, and no array: the compiler would build either in memory, and
// reading it back whole waits for the stores of its parts. A field's width
// of bytes is read from text on, the bytes past size ignored: the text's
// bytes that are not digits are found a bit each in its first and last eight
// of those bytes, the last word without the two bytes both hold.
std::size_t plainDot(const char* text, std::size_t size)
{
    static_assert(sizeof(CoordinateField) == 14);
    constexpr std::size_t lastWord = 6;
    const auto others = [&](std::size_t at) {
        std::uint64_t word;
        std::uint64_t keep;
        std::memcpy(&word, text + at, sizeof word);
        std::memcpy(&keep, fieldcopy::keepMask.data() + fieldcopy::widest - size + at, sizeof keep);
        return nonDigits(word) & keep;
    };
    std::uint64_t first = others(0);
    std::uint64_t last = others(lastWord) & ~std::uint64_t{0xFFFF};
    const std::size_t dot = first != 0  ? static_cast<std::size_t>(std::countr_zero(first)) / 8
                            : last != 0 ? lastWord + static_cast<std::size_t>(std::countr_zero(last)) / 8
                                        : size;
    if (dot < size) {
        // Without the dot's bit, nothing may be left.
        if (first != 0)
            first &= first - 1;
        else
            last &= last - 1;
        if (text[dot] != '.' || first != 0 || last != 0)
            return notPlain;
    }
    return dot;
}

// The first count bytes at text, digits, as their values a byte each, the
// first lowest, and zeros after them; sizeof(Word) bytes are read.
template <class Word>
Word digitBytes(const char* text, std::size_t count)
{
    Word word;
    Word keep;
    std::memcpy(&word, text, sizeof word);
    std::memcpy(&keep, fieldcopy::keepMask.data() + fieldcopy::widest - count, sizeof keep);
    return (word ^ static_cast<Word>(0x3030303030303030U)) & keep;
}

// The value of the first places digits at text, at most six, as six decimal
// places: those past them count as zeros. Eight bytes are read. The digits
// go into the top six bytes of a word, a digit a byte, the first lowest;
// then each step joins neighbouring groups of digits, pairs, fours and the
// eight, each group once multiplied by its power of ten, all groups at once.
std::uint32_t sixPlaces(const char* text, std::size_t places)
{
    static_assert(maxMicroFraction == 6);
    std::uint64_t word = digitBytes<std::uint64_t>(text, places) << 16;  // two leading zeros, then the six places
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFU;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFU;
    return static_cast<std::uint32_t>(word * 10000 + (word >> 32));
}

// The value of the first count digits at text, at most maxMicroWhole, with
// no branch on count, which varies from line to line as the degrees do.
// Four bytes are read; the digits are moved to end at the third byte, with
// zeros before them.
std::uint32_t wholeDegrees(const char* text, std::size_t count)
{
    static_assert(maxMicroWhole == 3);
    const std::uint32_t word = digitBytes<std::uint32_t>(text, count) << (8 * (maxMicroWhole - count));
    return (word & 0xFF) * 100 + (word >> 8 & 0xFF) * 10 + (word >> 16 & 0xFF);
}

}  // namespace

Number parseField(const CoordinateField& field, std::size_t size)
{
    const std::string_view text(field.data(), size);
    if constexpr (std::endian::native != std::endian::little)
        return parse(text);
    const std::size_t dot = plainDot(field.data(), size);
    if (dot == notPlain)
        return parse(text);
    std::uint64_t whole = 0;  // exact: a field holds at most 13 digits
    for (std::size_t i = 0; i < dot; ++i)
        whole = whole * 10 + digitValue(text[i]);
    Number n{.value = static_cast<double>(whole)};
    if (dot < size)
        n.value += fraction(text.data() + dot + 1, text.data() + size) / 10;
    return n;
}

DegreeParts degreeParts(const char* text, std::size_t size)
{
    if constexpr (std::endian::native != std::endian::little)
        return {};
    const std::size_t dot = plainDot(text, size);
    if (dot == notPlain || dot > maxMicroWhole)
        return {};
    const std::size_t places = size - std::min(dot + 1, size);
    if (places > maxMicroFraction)
        return {};
    return {.degrees = wholeDegrees(text, dot), .millionths = sixPlaces(text + dot + 1, places)};
}

std::uint32_t microdegrees(const char* text, std::size_t size)
{
    const DegreeParts parts = degreeParts(text, size);
    return parts.degrees == noMicrodegrees ? noMicrodegrees : parts.degrees * 1'000'000 + parts.millionths;
}

bool plainNumber(const char* text, std::size_t size) { return plainDot(text, size) != notPlain; }

std::optional<char> invalidCharacter(std::string_view str)
{
    const Number n = read<false>(str);
    if (n.valid)
        return std::nullopt;
    return n.invalid;
}
