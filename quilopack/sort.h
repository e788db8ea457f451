// Orders location records by name.
#pragma once

#include "pdb.h"

#include <array>
#include <cstdint>
#include <vector>

// How many names start with each byte value, counted as the records are
// stored, so that the sort need not read every record for it.
using FirstByteCounts = std::array<std::uint32_t, 256>;

// The indexes of the records in name order, as unsigned bytes, so upper case
// comes before lower case and a name before any longer name it begins; equal
// names newest line first. The records stay where they are: the writer takes
// them in this order. firstBytes holds the counts of the records' first name bytes.
std::vector<pdb::RecordIndex> nameOrder(const std::vector<pdb::LocationRecord>& records,
                                        const FirstByteCounts& firstBytes);
