// Small pieces of console handling that the three drivers share.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace console {

// File name buffers hold 100 characters with their terminating zero.
constexpr std::size_t maxFileName = 99;

// One whole line of standard input without its line end; empty once input has ended.
std::string readAnswer(std::istream& in);

// A first argument starting with '-' or '/' asks for the usage text.
bool isOption(std::string_view arg);

// A yes/no answer counts by its first character: 'n' or 'N' is no, anything else yes.
bool isYes(std::string_view answer);

// Appends the extension when the name holds no '.' at all.
std::string withDefaultExtension(std::string name, std::string_view extension);

}  // namespace console
