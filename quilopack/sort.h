// Orders location records by name, and reads a CSV file in that order.
#pragma once

#include "pdb.h"
#include "reader.h"

#include <istream>
#include <vector>

// The indexes of the records in name order, as unsigned bytes, so upper case
// comes before lower case and a name before any longer name it begins; equal
// names newest line first. The records stay where they are: the writer takes
// them in this order. firstBytes holds the counts of the records' first name bytes.
std::vector<pdb::RecordIndex> nameOrder(const std::vector<pdb::LocationRecord>& records,
                                        const FirstByteCounts& firstBytes);

// Reads the whole file (see readLines), then orders the records by name when
// r.sortP is set; false on a read error.
bool storeRecords(std::istream& inFile, Reader& r);
// The kept records in the order they are written: by name when sorted.
std::vector<pdb::LocationRecord> recordsInOrder(const Reader& r);
