// quilomap's command line.
#pragma once

#include "formats.h"

#include <optional>
#include <string>
#include <vector>

struct Options {
    std::optional<Format> format;       // -f; else the output's extension decides, else GPX
    std::optional<std::string> output;  // -o; else, and for "-o -", standard output
    std::vector<std::string> files;     // "-" is standard input
    bool help = false;
    bool version = false;
};

// The options of a command line, or the message saying what is wrong with it.
struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};
ParsedOptions parseOptions(const std::vector<std::string>& args);

// The format to write: -f, else the extension of -o, else GPX.
Format formatFor(const Options& options);
