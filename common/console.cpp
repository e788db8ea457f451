/*
 * Reports errors, runs a program's body and interprets typed answers and arguments. guarded
 * combines the body's result, a failed allocation and the final flush into one exit status, with
 * fail writing the messages.
 */
#include "console.h"

#include <algorithm>
#include <new>

namespace console {

int fail(std::ostream& err, std::string_view message, std::string_view name)
{
    err << message << name << '\n';
    return 1;
}

int guarded(Program& body, const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    int status = 1;
    try {
        status = body(args, in, out, err);
    } catch (const std::bad_alloc&) {
        status = fail(err, outOfMemory);
    }
    // The last flush of out, which also tells whether any write to it failed.
    if (!out.flush())
        status = fail(err, couldNotWriteOutput);
    return status;
}

std::string readAnswer(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line))
        return {};
    // Drops every carriage return, so a line ended by CR LF leaves none in a file name.
    std::erase(line, '\r');
    return line;
}

std::string answerOr(std::string answer, std::string_view fallback)
{
    constexpr std::size_t shortest = 2;
    return answer.size() < shortest ? std::string(fallback) : answer;
}

bool isOption(std::string_view arg) { return !arg.empty() && (arg.front() == '-' || arg.front() == '/'); }

bool isYes(std::string_view answer) { return answer.empty() || (answer.front() != 'n' && answer.front() != 'N'); }

std::string withDefaultExtension(std::string name, std::string_view extension)
{
    // A dot anywhere counts, even in a directory part: "../data" gets no extension.
    if (name.find('.') == std::string::npos)
        name += extension;
    return name;
}

}  // namespace console
