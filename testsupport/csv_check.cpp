/*
 * Runs CSV text from memory through Reader and returns its reports only if parseError is set.
 */
#include "csv_check.h"

#include "reader.h"

#include <sstream>

std::string quilopackErrors(std::string_view csv)
{
    std::istringstream in{std::string(csv)};
    std::ostringstream reports;
    Reader reader(reports);
    if (!readLines(in, reader))
        return "the CSV could not be read\n";
    return reader.parseError ? reports.str() : std::string();
}
