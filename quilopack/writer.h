// Writes the location database: header, record list, leading records, locations.
#pragma once

#include "pdb.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

// The current time in seconds since 1904-01-01, as Palm OS dates count.
std::uint32_t palmNow();

void writeHeader(std::ostream& fd, std::string_view name, std::uint16_t version, std::string_view dbType,
                 std::string_view creatorID, std::uint16_t numRecords, std::uint32_t now);
void writeRecordOffsets(std::ostream& outFile, std::uint16_t numRecords);
// The leading records, then the locations, in the order of the indexes in
// order, or as they stand when order is empty.
void writeRecords(std::ostream& outFile, const std::vector<pdb::LocationRecord>& records,
                  std::span<const pdb::RecordIndex> order = {});
