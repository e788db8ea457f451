// Orders location records by name.
#pragma once

#include "pdb.h"

#include <cstdint>
#include <vector>

// The indexes of the records in name order, as unsigned bytes, so upper case
// comes before lower case and a name before any longer name it begins; equal
// names newest line first. The records stay where they are: the writer takes
// them in this order.
std::vector<pdb::RecordIndex> nameOrder(const std::vector<pdb::LocationRecord>& records);
