// The encodings an XML file may declare that the reader reads, and UTF-8.
#pragma once

#include "unicode.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace xml {

enum class Encoding { utf8, latin1, windows1252, other };

// Bytes at the start of a file searched for the end of the XML declaration.
constexpr std::size_t maxDeclaration = 1024;

// The value of the encoding in an XML declaration "<?xml ... ?>" at the
// start of `start`, or empty.
std::string declaredEncoding(std::string_view start);

// The encoding a declared name stands for; utf8 for an empty name.
Encoding encodingNamed(std::string_view name);

// The character of a byte in a single-byte encoding (latin1 or windows1252).
char32_t characterOf(unsigned char byte, Encoding encoding);

// A character's UTF-8 bytes, as the handheld's character set writes them too.
using unicode::encodeUtf8;
using unicode::maxUtf8Bytes;

}  // namespace xml
