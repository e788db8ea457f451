/*
 * Turns the argument list into Options in one pass from left to right, and picks the output format
 * from them. parseOptions stops at the first bad option and returns its message in error, so the
 * options are then only partly filled. A repeated -f or -o replaces the earlier one. formatFor is
 * meant for options that parsed well.
 */
#include "options.h"

#include <string_view>

namespace {

// The value of an option that takes one: joined ("-fkml", "--format=kml") or
// the next argument; false when there is none.
bool takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view joined, bool hasJoined,
               std::string& value)
{
    if (hasJoined) {
        value = joined;
        return true;
    }
    if (i + 1 >= args.size())
        return false;
    // The index is the caller's own, so its loop skips the value: in "-o --help" the file is named
    // "--help".
    value = args[++i];
    return true;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    Options& o = parsed.options;
    // Once "--" is seen every later argument is a file, even "-h" or another "--".
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnd || arg == "-" || !arg.starts_with('-')) {
            o.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        // -f and -o, with their long forms.
        const bool isLong = arg.starts_with("--");
        const std::size_t equals = arg.find('=');
        const std::string_view key = isLong ? arg.substr(0, equals) : arg.substr(0, 2);
        const bool hasJoined = isLong ? equals != std::string_view::npos : arg.size() > 2;
        // For "--format=kml" equals is 8 and the value starts at 9. Without '=' equals is npos,
        // equals + 1 wraps to 0 and joined is the whole argument, which takeValue ignores because
        // hasJoined is false.
        const std::string_view joined = isLong ? arg.substr(std::min(equals + 1, arg.size())) : arg.substr(2);
        const bool isFormat = key == "-f" || key == "--format";
        if (!isFormat && key != "-o" && key != "--output") {
            parsed.error = "unknown option '" + std::string(isLong ? key : arg.substr(0, 2)) + "'";
            return parsed;
        }
        std::string value;
        if (!takeValue(args, i, joined, hasJoined, value)) {
            parsed.error = "option '" + std::string(key) + "' needs an argument";
            return parsed;
        }
        if (isFormat) {
            o.format = formatNamed(value);
            if (!o.format) {
                parsed.error = "unknown format '" + value + "': gpx, kml or geojson";
                return parsed;
            }
        } else if (value.empty()) {
            // Reached by "--output=" or by an empty argument after -o.
            parsed.error = "option '" + std::string(key) + "' needs a file name";
            return parsed;
        } else if (value == "-") {
            // This also cancels a file named by an earlier -o.
            o.output.reset();  // standard output, as without -o
        } else {
            o.output = value;
        }
    }
    if (o.files.empty() && !o.help && !o.version)
        parsed.error = "no input file";
    return parsed;
}

Format formatFor(const Options& options)
{
    if (options.format)
        return *options.format;
    if (options.output) {
        // An extension that names no format falls through to GPX.
        if (const auto fromName = formatOfFile(*options.output))
            return *fromName;
    }
    return Format::gpx;
}
