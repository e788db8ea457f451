// Entity and character references of XML text.
#pragma once

#include <string>
#include <string_view>

// Appends the bytes a reference stands for, given the text between '&' and
// ';' ("amp", "#233", "#xE9"), as UTF-8; false for one that is not one of the
// five predefined entities, or not a character.
bool decodeReference(std::string_view name, std::string& out);
