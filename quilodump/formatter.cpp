#include "formatter.h"

#include "charset.h"
#include "fieldscan.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr pdb::Byte dlsMask = 0x7F;

constexpr bool isKept(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t')
        return true;
    return c != ',' && byte >= 0x20 && byte != 0x7F;
}

// The bytes the field scan stops at that are kept, so that the text goes on
// past them: tab and 0x80 and above. A table, so that the test is one load.
constexpr std::array<bool, 256> continues = [] {
    std::array<bool, 256> c{};
    for (int b = 0; b < 256; ++b)
        c[static_cast<std::size_t>(b)] = b == '\t' || b >= 0x80;
    return c;
}();

bool continuesText(char stop) { return continues[static_cast<unsigned char>(stop)]; }

// Where a text field lies in a record.
struct Field {
    std::size_t offset;
    std::size_t width;
};
constexpr Field nameField{offsetof(pdb::LocationRecord, name), sizeof(pdb::LocationRecord::name)};
constexpr Field latField{offsetof(pdb::LocationRecord, lat), sizeof(pdb::LocationRecord::lat)};
constexpr Field lonField{offsetof(pdb::LocationRecord, lon), sizeof(pdb::LocationRecord::lon)};
constexpr Field elevField{offsetof(pdb::LocationRecord, elev), sizeof(pdb::LocationRecord::elev)};
constexpr Field gmtField{offsetof(pdb::LocationRecord, gmt), sizeof(pdb::LocationRecord::gmt)};

// The rest of a field from its first tab or byte of 0x80 or above: each kept
// byte as UTF-8. Out of line, so the common path that calls it stays small.
[[gnu::noinline]] char* copyConverted(const char* field, std::size_t size, char* buff)
{
    for (const char c : std::string_view(field, size)) {
        if (!isKept(c))
            break;
        buff = charset::toUtf8(static_cast<unsigned char>(c), buff);
    }
    return buff;
}

// How many bytes the field starts with that are copied as they stand.
template <Field F>
std::size_t plainLength(const char* rec)
{
    // Its words are read whole, and the byte after the plain ones too.
    static_assert(F.offset + fieldscan::bytesRead(F.width) <= pdb::recordSize && F.offset + F.width < pdb::recordSize);
    return fieldscan::plainLength<F.width>(rec + F.offset);
}

// Copies the field's text up to its terminating zero to buff, stopping early
// at a comma or a control byte other than tab, which a CSV line cannot hold;
// the position after the last character copied. Bytes of 0x80 and above are
// written as the UTF-8 form of their handheld character, and the bytes the set
// leaves undefined are dropped. length is the field's plainLength. buff has
// room for the field's width in UTF-8 (charset::maxUtf8Bytes a byte); bytes
// past the returned position may be overwritten.
template <Field F>
char* copyField(const char* rec, std::size_t length, char* buff)
{
    // The whole width is copied in one move and the position then kept after
    // the plain bytes: cheaper than copying them one by one.
    const char* field = rec + F.offset;
    std::memcpy(buff, field, F.width);
    // Both tests made, with one branch: the byte is in the record even when
    // length is the width.
    if ((length < F.width) & continuesText(field[length]))
        return copyConverted(field + length, F.width - length, buff + length);
    return buff + length;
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

char* convertToCsv(const pdb::LocationRecord& rec, char* out)
{
    const char* bytes = reinterpret_cast<const char*>(&rec);
    // Every field's length first, in one stretch free of branches, so that
    // the scans overlap rather than each waiting for the copy before it.
    const std::size_t name = plainLength<nameField>(bytes);
    const std::size_t lat = plainLength<latField>(bytes);
    const std::size_t lon = plainLength<lonField>(bytes);
    const std::size_t elev = plainLength<elevField>(bytes);
    const std::size_t gmt = plainLength<gmtField>(bytes);

    char* p = copyField<nameField>(bytes, name, out);
    *p++ = ',';
    p = copyField<latField>(bytes, lat, p);
    p = putFlag(p, rec.latns, 'N', 'S');
    p = copyField<lonField>(bytes, lon, p);
    p = putFlag(p, rec.lonew, 'E', 'W');
    p = copyField<elevField>(bytes, elev, p);
    *p++ = ',';
    p = copyField<gmtField>(bytes, gmt, p);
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
