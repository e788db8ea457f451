/*
 * Raises the process's limits before runQuilomap opens any input, then returns its result.
 */
#include "driver.h"
#include "inputfile.h"
#include "process.h"

#include <iostream>

int main(int argc, char** argv)
{
    process::prepare();
    allowOpenInputs();
    std::ios::sync_with_stdio(false);
    return runQuilomap({argv + 1, argv + argc}, std::cin, std::cout, std::cerr);
}
