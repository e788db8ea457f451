// Entity and character references of XML text and attribute values.
#pragma once

#include "cursor.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace xml {

// Writes the bytes a reference stands for, given the text between '&' and
// ';' ("amp", "#233", "#xE9"), as UTF-8 to out, which has room for
// maxUtf8Bytes; returns their count, 0 for one that is not one of the
// five predefined entities, or not a character.
std::size_t decodeReference(std::string_view name, char* out);

// The text a reference in the input gives.
struct ReferenceText {
    static constexpr std::size_t maxWritten = 32;  // longest entity name or character reference read
    std::array<char, maxWritten + 2> bytes{};
    std::size_t size = 0;

    std::string_view text() const { return {bytes.data(), size}; }
};

// After a '&': what the reference stands for, or, for one that is not
// defined or not closed by ';', the text as written.
ReferenceText readReference(Cursor& in);

}  // namespace xml
