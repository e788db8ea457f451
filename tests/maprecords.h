// Location records and databases for quilomap's tests, made with quilopack's
// database writer.
#pragma once

#include "pdb.h"
#include "writer.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace maprecords {

// The fields of one record as stored: texts in the handheld's set.
struct Fields {
    std::string name;
    std::string lat;
    char ns;
    std::string lon;
    char ew;
    std::string elev;
    std::string gmt;
    char gmtew;
    int dls;
};

template <std::size_t N>
void fill(std::array<char, N>& field, std::string_view text)
{
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

inline pdb::LocationRecord record(const Fields& f)
{
    pdb::LocationRecord rec{};
    fill(rec.name, f.name);
    fill(rec.lat, f.lat);
    fill(rec.lon, f.lon);
    fill(rec.elev, f.elev);
    fill(rec.gmt, f.gmt);
    rec.latns = f.ns == 'N';
    rec.lonew = f.ew == 'E';
    rec.gmtew = f.gmtew == 'E';
    rec.dls = static_cast<pdb::Byte>(f.dls);
    return rec;
}

// A whole database file holding the records, as quilopack writes one.
inline std::string database(const std::vector<pdb::LocationRecord>& records, std::string_view name = "Places")
{
    std::ostringstream out;
    const auto numRecords = static_cast<std::uint16_t>(records.size() + pdb::leadingRecords);
    writeHeader(out, name, 1, "Data", "QuLo", numRecords, palmNow());
    writeRecordOffsets(out, numRecords);
    writeRecords(out, records);
    return out.str();
}

inline std::string database(const std::vector<Fields>& places)
{
    std::vector<pdb::LocationRecord> records;
    for (const Fields& f : places)
        records.push_back(record(f));
    return database(records);
}

// The CSV line of the fields, as quilopack reads it.
inline std::string csvLine(const Fields& f)
{
    return f.name + "," + f.lat + "," + f.ns + "," + f.lon + "," + f.ew + "," + f.elev + "," + f.gmt + "," + f.gmtew +
           "," + std::to_string(f.dls) + "\n";
}

}  // namespace maprecords
