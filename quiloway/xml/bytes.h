// The classes of bytes the XML reader stops at, and the scans over a block.
// Every scan stops at '<', and the byte after each block is a '<' followed by
// BlockReader::padding readable bytes, so scans within a block need no bound
// check and may read a word or a 16-byte span at a time.
#pragma once

#include "bytescan.h"
#include "bytewords.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace xml {

// Classes of bytes the scans stop at.
constexpr std::uint8_t nameEnd = 1;         // ends a name: markup, quotes, '=', white space
constexpr std::uint8_t space = 2;           // white space
constexpr std::uint8_t textBreak = 4;       // ends a run of text: markup or a reference
constexpr std::uint8_t colon = 8;           // ends a prefix
constexpr std::uint8_t valueBreak = 16;     // ends a run of an attribute value: also quotes and white space
constexpr std::uint8_t notPlainText = 32;   // ends a run of plain text (see plainRunEnd)
constexpr std::uint8_t notPlainValue = 64;  // ends a plain attribute value (see plainValueEnd)

inline constexpr std::array<std::uint8_t, 256> byteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    const auto add = [&classes](std::string_view bytes, std::uint8_t c) {
        for (const char b : bytes)
            classes[static_cast<unsigned char>(b)] |= c;
    };
    add(">/=<\"' \t\r\n", nameEnd);
    add(" \t\r\n", space);
    add("<&\"' \t\r\n", valueBreak);
    add("<&", textBreak);
    add(":", colon);
    // Bytes that end a run of plain text: markup, references, commas, spaces,
    // control bytes and the bytes of UTF-8 sequences.
    for (std::size_t c = 0; c < 256; ++c)
        if (c <= ' ' || c >= 0x7F || c == ',' || c == '<' || c == '&')
            classes[c] |= notPlainText | notPlainValue;
    add("\"'", notPlainValue);
    return classes;
}();

inline std::uint8_t classOf(char c) { return byteClasses[static_cast<unsigned char>(c)]; }

inline bool isSpace(char c) { return (classOf(c) & space) != 0; }

// The first byte from `from` on that is not white space.
inline const char* spacesEnd(const char* from)
{
    while ((classOf(*from) & space) != 0)
        ++from;
    return from;
}

inline bool isNameEnd(int c) { return c < 0 || (classOf(static_cast<char>(c)) & nameEnd) != 0; }

// The first byte from `from` on whose class is one of `classes`.
inline const char* scanTo(const char* from, std::uint8_t classes)
{
    // Four bytes a round: the runs are short, and a round costs one step less a byte.
    for (;; from += 4) {
        if ((classOf(from[0]) & classes) != 0)
            return from;
        if ((classOf(from[1]) & classes) != 0)
            return from + 1;
        if ((classOf(from[2]) & classes) != 0)
            return from + 2;
        if ((classOf(from[3]) & classes) != 0)
            return from + 3;
    }
}

constexpr std::uint64_t ones = bytewords::eachByte(1);
constexpr std::uint64_t low7 = ones * 0x7F;
constexpr std::uint64_t high = ones * 0x80;
using bytewords::zeroBytes;

// The eight bytes at `from` as one word.
inline std::uint64_t word(const char* from)
{
    std::uint64_t w = 0;
    std::memcpy(&w, from, sizeof w);
    return w;
}

// Flags the bytes of w below `limit`, itself at most 0x80.
inline std::uint64_t bytesBelow(std::uint64_t w, unsigned char limit)
{
    return ~(((w & low7) + ones * (0x80 - limit)) | w) & high;
}

// The offset in its word of the first byte in memory that flags sets; 8 when none is.
inline int firstFlagged(std::uint64_t flags)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(flags) / 8;
    else
        return std::countl_zero(flags) / 8;
}

// The first byte from `from` on that ends a name or is a colon. Every such
// byte is below 'A', so whole words of letters and of UTF-8 sequences are
// passed eight bytes at a time first.
inline const char* scanName(const char* from)
{
    for (;; from += 8)
        if (const int at = firstFlagged(bytesBelow(word(from), 'A')); at < 8)
            return scanTo(from + at, nameEnd | colon);
}

// The first byte from `from` on that is not a digit, '-', '.', '/', ':' or
// ';', eight at a time: most attribute values are numbers, and none of
// these bytes ends a value.
inline const char* skipNumber(const char* from)
{
    for (;; from += 8) {
        const std::uint64_t w = word(from);
        const std::uint64_t other = bytesBelow(w, '-') | (~bytesBelow(w, '<') & high);
        if (other != 0)
            return from + firstFlagged(other);
    }
}

// The end of a run of plain text from `from`: printable ASCII without
// commas, its spaces single and between other bytes. A run that ends at '<'
// or '&' is plain as a whole.
inline const char* plainRunEnd(const char* from)
{
    const char* stop = from;
    for (;;) {
        stop = scanTo(stop, notPlainText);
        if (*stop != ' ' || stop == from || (classOf(stop[1]) & notPlainText) != 0)
            return stop;
        stop += 2;
    }
}

// Whether [from, to), which holds no '<', is a plain run: whether
// plainRunEnd(from) is `to`. A run shorter than 32 bytes, the common case, is
// judged on the masks of two 16-byte spans, in the same steps whatever its
// bytes; `to` is in a block, so that 32 bytes may be read from `from`.
inline bool isPlainRun(const char* from, const char* to)
{
    using bytescan::Scan;
    constexpr std::size_t span = bytescan::spanSize;
    const auto n = static_cast<std::size_t>(to - from);
    if (n >= 2 * span)
        return plainRunEnd(from) == to;
    // The bytes that end a run of plain text, and the spaces among them.
    const std::uint32_t stops = bytescan::outside<Scan, '!', '~', ',', '&'>(from) |
                                bytescan::outside<Scan, '!', '~', ',', '&'>(from + span) << span;
    const std::uint32_t spaces = bytescan::anyOf<Scan, ' '>(from) | bytescan::anyOf<Scan, ' '>(from + span) << span;
    const std::uint32_t end = std::uint32_t{1} << n;  // the '<' at `to`
    const std::uint32_t inRun = stops & (end - 1);
    // Spaces only, none first, and none followed by a byte that ends a run.
    const std::uint32_t followedByStop = (inRun | end) >> 1;
    return (inRun & ~spaces) == 0 && (inRun & (1 | followedByStop)) == 0;
}

// The mask of the first n bytes in memory of a word, n below 8.
inline std::uint64_t firstBytes(int n)
{
    if constexpr (std::endian::native == std::endian::little)
        return (std::uint64_t{1} << (8 * n)) - 1;
    else
        return ~(~std::uint64_t{0} >> (8 * n));
}

// A text of at most seven bytes as one word, with the mask of its bytes, to
// compare with the bytes at a place in one step. A longer text never matches.
struct ShortText {
    std::uint64_t bytes = 1;
    std::uint64_t mask = 0;
    std::size_t size = 0;

    bool at(const char* from) const { return (word(from) & mask) == bytes; }
};

inline ShortText shortText(std::string_view text)
{
    ShortText s;
    if (text.size() < sizeof s.bytes) {
        std::array<char, sizeof s.bytes> written{};
        std::memcpy(written.data(), text.data(), text.size());
        s.bytes = word(written.data());
        s.mask = firstBytes(static_cast<int>(text.size()));
        s.size = text.size();
    }
    return s;
}

// The closing quote of a plain attribute value whose opening quote is at
// `quote`: a value of one byte or more that ends at a matching quote before
// any byte that stops a plain value. nullptr for any other.
inline const char* plainValueEnd(const char* quote)
{
    if (*quote != '"' && *quote != '\'')
        return nullptr;
    // A number, the common value, ends at its closing quote.
    const char* end = skipNumber(quote + 1);
    if (*end != *quote)
        end = scanTo(end, notPlainValue);
    return *end == *quote && end > quote + 1 ? end : nullptr;
}

// The byte after an end tag whose name starts at `from`: past its first '>',
// or, when a '<' comes first (not well-formed), at that '<'. `start` is the
// name of the start tag as written, followed by '>': an end tag that repeats
// it, the common case, is passed a word at a time.
inline const char* endTagEnd(const char* from, std::string_view start)
{
    if (!start.empty() && start.size() < 7 &&
        ((word(from) ^ word(start.data())) & firstBytes(static_cast<int>(start.size()) + 1)) == 0)
        return from + start.size() + 1;
    while (*from != '>' && *from != '<')
        ++from;
    return *from == '>' ? from + 1 : from;
}

// The end of a name of one to seven bytes that starts at `from`, the common
// case: the first byte below 'A', as every byte that ends a name is, and the
// colon of a prefix too. `from` itself when its first byte is below 'A' (the
// '/', '!' or '?' of markup other than a start tag); from + 8 when the first
// eight bytes are all at or above 'A'.
inline const char* shortNameEnd(const char* from) { return from + firstFlagged(bytesBelow(word(from), 'A')); }

// Names longer than this are given as empty: a reader asks for none so long.
constexpr std::size_t maxNameKept = 16;

// The name of a tag that starts at `from`: `local` is what follows its last
// colon, and `end` the byte after it.
struct TagName {
    const char* local;
    const char* end;
};

inline TagName tagName(const char* from)
{
    TagName name{from, from};
    for (;;) {
        name.end = scanName(name.end);
        if (*name.end != ':')
            return name;
        name.local = ++name.end;
    }
}

}  // namespace xml
