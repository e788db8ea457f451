// quilopack's CSV reader as a judge of what quiloway writes, for the tests
// and the fuzz targets.
#pragma once

#include <string>
#include <string_view>

// The reports of quilopack's CSV reader on csv, read as quilopack reads a
// file by default (coordinates converted); empty when it takes every line
// without an error.
std::string quilopackErrors(std::string_view csv);
