// Orders location records by name.
#pragma once

#include "pdb.h"

#include <vector>

// Sorts by name as unsigned bytes, so upper case comes before lower case and
// a name before any longer name it begins; equal names newest line first.
void sortByName(std::vector<pdb::LocationRecord>& records);
