#include "formatter.h"

#include "charset.h"

#include <array>

namespace {

constexpr pdb::Byte dlsMask = 0x7F;

constexpr bool isKept(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t')
        return true;
    return c != ',' && byte >= 0x20 && byte != 0x7F;
}

// What the copy does with each byte: a table, so the common byte costs one
// test and one branch.
enum class Kind : unsigned char { stop, copy, convert };
constexpr std::array<Kind, 256> kinds = [] {
    std::array<Kind, 256> k{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        k[b] = !isKept(c) ? Kind::stop : b < 0x80 ? Kind::copy : Kind::convert;
    }
    return k;
}();

char flag(pdb::Byte value, char set, char clear) { return value != 0 ? set : clear; }

// Writes ",X," for a flag byte: set when it is not 0.
char* putFlag(char* p, pdb::Byte value, char set, char clear)
{
    *p++ = ',';
    *p++ = flag(value, set, clear);
    *p++ = ',';
    return p;
}

// The rest of a field from its first byte of 0x80 or above: each kept byte
// as UTF-8. Out of line, so the ASCII loop that calls it stays small.
[[gnu::noinline]] char* copyConverted(std::span<const char> field, char* buff)
{
    for (const char c : field) {
        if (!isKept(c))
            break;
        buff = charset::toUtf8(static_cast<unsigned char>(c), buff);
    }
    return buff;
}

}  // namespace

char* copyToBuff(std::span<const char> field, char* buff)
{
    for (std::size_t i = 0; i < field.size(); ++i) {
        const Kind kind = kinds[static_cast<unsigned char>(field[i])];
        if (kind != Kind::copy) {
            if (kind == Kind::convert)
                return copyConverted(field.subspan(i), buff);
            break;
        }
        *buff++ = field[i];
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
    *p++ = dls > pdb::maxDls ? '0' : static_cast<char>('0' + dls);
    *p++ = '\n';
    outFile.write(outBuff.data(), p - outBuff.data());
}
