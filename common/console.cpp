#include "console.h"

#include <algorithm>

namespace console {

std::string readAnswer(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line))
        return {};
    std::erase(line, '\r');
    return line;
}

bool isOption(std::string_view arg) { return !arg.empty() && (arg.front() == '-' || arg.front() == '/'); }

bool isYes(std::string_view answer) { return answer.empty() || (answer.front() != 'n' && answer.front() != 'N'); }

std::string withDefaultExtension(std::string name, std::string_view extension)
{
    if (name.find('.') == std::string::npos)
        name += extension;
    return name;
}

}  // namespace console
