#include "formatter.h"

namespace {

constexpr pdb::Byte dlsMask = 0x7F;

bool isKept(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t')
        return true;
    return c != ',' && byte >= 0x20 && byte != 0x7F;
}

char flag(pdb::Byte value, char set, char clear) { return value != 0 ? set : clear; }

}  // namespace

void copyToBuff(std::span<const char> field, std::string& outBuff)
{
    for (const char c : field) {
        if (!isKept(c))
            return;
        outBuff += c;
    }
}

void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile)
{
    std::string outBuff;
    outBuff.reserve(maxCsvLine);
    copyToBuff(rec.name, outBuff);
    outBuff += ',';
    copyToBuff(rec.lat, outBuff);
    outBuff += {',', flag(rec.latns, 'N', 'S'), ','};
    copyToBuff(rec.lon, outBuff);
    outBuff += {',', flag(rec.lonew, 'E', 'W'), ','};
    copyToBuff(rec.elev, outBuff);
    outBuff += ',';
    copyToBuff(rec.gmt, outBuff);
    outBuff += {',', flag(rec.gmtew, 'E', 'W'), ','};
    const int dls = rec.dls & dlsMask;
    outBuff += dls > maxDls ? '0' : static_cast<char>('0' + dls);
    outBuff += '\n';
    outFile << outBuff;
}
