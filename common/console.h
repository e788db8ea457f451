// Small pieces of console handling that the three drivers share.
//
// The drivers flush standard output only before long work: a prompt needs no
// flush, as std::cin flushes std::cout before it reads, and a message needs
// none, as std::cerr flushes std::cout before it writes and itself after.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// File name buffers hold 100 characters with their terminating zero.
constexpr std::size_t maxFileName = 99;

// The database name a dialogue takes when the answer is left empty.
constexpr std::string_view defaultDatabaseName = "QuiloData";

// Messages the drivers share; fail() ends each with a name and a line end.
constexpr std::string_view couldNotFind = "Error: could not find ";
constexpr std::string_view couldNotRead = "Error: could not read ";
constexpr std::string_view couldNotCreate = "Error: could not create ";
constexpr std::string_view nameTooLong = "Error: file name longer than 99 characters: ";
constexpr std::string_view sameAsInput = "Error: output file is the input file: ";
constexpr std::string_view couldNotWrite = "Error: could not write ";
constexpr std::string_view couldNotWriteOutput = "Error: could not write standard output";
constexpr std::string_view outOfMemory = "Error: out of memory";

// The one way an error is reported: the message, then the name if any, and a
// line end on err. Returns the failure status, 1.
int fail(std::ostream& err, std::string_view message, std::string_view name = {});

// A program's body: its arguments (program name excluded), standard input,
// output and error; returns the exit status.
using Program = int(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// Runs a program's body; a failed allocation ends it with a message and status 1.
// A write to out that failed (a full device, a closed pipe) is reported on err
// once the body is done, and the status is then 1.
int guarded(Program& body, const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err);

// One whole line of standard input without its line end; empty once input has ended.
std::string readAnswer(std::istream& in);

// A dialogue answer, or the default when the answer is shorter than 2 characters.
std::string answerOr(std::string answer, std::string_view fallback);

// A first argument starting with '-' or '/' asks for the usage text.
bool isOption(std::string_view arg);

// A yes/no answer counts by its first character: 'n' or 'N' is no, anything else yes.
bool isYes(std::string_view answer);

// Appends the extension when the name holds no '.' at all.
std::string withDefaultExtension(std::string name, std::string_view extension);

}  // namespace console
