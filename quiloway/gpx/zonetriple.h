// The GMT triple that ends every CSV line: GMT offset, E or W, DLS number.
#pragma once

#include "pdb.h"

#include <cstddef>
#include <string_view>

// The longest usable triple: the offset quilopack's field holds, two commas,
// the direction and one digit.
constexpr std::size_t maxZoneTriple = pdb::maxGmt + 4;

// Why quilopack would refuse the triple, upper-cased as written, on every
// line; empty where it is usable: exactly three fields, an unsigned offset
// that quilopack's number reader reads (digits with '.' or ':') of at most
// pdb::maxGmt characters, E or W, and a DLS number from 0 to pdb::maxDls.
std::string_view zoneTripleFault(std::string_view triple);
