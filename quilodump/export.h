// Writes a database's location records as CSV lines.
#pragma once

#include "database.h"

#include <istream>
#include <ostream>

// Writes every whole record from db's position to its end as CSV lines.
DatabaseError copyRecords(std::istream& db, std::ostream& csv);
