#include "formatter.h"

#include "charset.h"

#include <array>
#include <cstring>

namespace {

constexpr pdb::Byte dlsMask = 0x7F;

constexpr bool isKept(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t')
        return true;
    return c != ',' && byte >= 0x20 && byte != 0x7F;
}

// A byte copied as it stands: kept and below 0x80. A table, so that testing
// a byte is one load.
constexpr std::array<bool, 256> plain = [] {
    std::array<bool, 256> p{};
    for (int b = 0; b < 256; ++b)
        p[b] = b < 0x80 && isKept(static_cast<char>(b));
    return p;
}();

// How many bytes the field starts with that are copied as they stand. Every
// byte is looked at and none decides a branch: where a field's text ends
// varies from record to record, and a loop that stops there mispredicts its
// exit on nearly every field. On the benchmark's records this takes a fifth
// less time than that loop; memchr for the zero, or std::find_if for the
// first byte not copied, followed by the copy, took longer than either.
std::size_t plainLength(std::span<const char> field)
{
    std::size_t length = field.size();
    for (std::size_t i = field.size(); i-- > 0;)
        length = plain[static_cast<unsigned char>(field[i])] ? length : i;
    return length;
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

// The rest of a field from its first byte of 0x80 or above: each kept byte
// as UTF-8. Out of line, so the common path that calls it stays small.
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
    // The whole width is copied in one move and the position then kept after
    // the plain bytes: cheaper than copying them one by one.
    const std::size_t length = plainLength(field);
    std::memcpy(buff, field.data(), field.size());
    if (length < field.size() && static_cast<unsigned char>(field[length]) >= 0x80)
        return copyConverted(field.subspan(length), buff + length);
    return buff + length;
}

char* convertToCsv(const pdb::LocationRecord& rec, char* out)
{
    char* p = copyToBuff(rec.name, out);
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
    return p;
}

void convertToCsv(const pdb::LocationRecord& rec, std::ostream& outFile)
{
    std::array<char, maxCsvLine> line;
    const char* end = convertToCsv(rec, line.data());
    outFile.write(line.data(), end - line.data());
}
