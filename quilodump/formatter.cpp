#include "formatter.h"

#include "charset.h"

#include <array>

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

// Writes ",X," for a flag byte: set when it is not 0.
char* putFlag(char* p, pdb::Byte value, char set, char clear)
{
    *p++ = ',';
    *p++ = flag(value, set, clear);
    *p++ = ',';
    return p;
}

}  // namespace

char* copyToBuff(std::span<const char> field, char* buff)
{
    for (const char c : field) {
        if (!isKept(c))
            break;
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            *buff++ = c;
        else
            buff = charset::toUtf8(byte, buff);
    }
    return buff;
}

void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile)
{
    std::array<char, maxCsvLine> outBuff;
    char* p = copyToBuff(rec.name, outBuff.data());
    *p++ = ',';
    p = copyToBuff(rec.lat, p);
    p = putFlag(p, rec.latns, 'N', 'S');
    p = copyToBuff(rec.lon, p);
    p = putFlag(p, rec.lonew, 'E', 'W');
    p = copyToBuff(rec.elev, p);
    *p++ = ',';
    p = copyToBuff(rec.gmt, p);
    p = putFlag(p, rec.gmtew, 'E', 'W');
    const int dls = rec.dls & dlsMask;
    *p++ = dls > maxDls ? '0' : static_cast<char>('0' + dls);
    *p++ = '\n';
    outFile.write(outBuff.data(), p - outBuff.data());
}
