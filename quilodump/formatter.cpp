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

// Where a text field lies in a record. Its words are read whole, which may
// reach into the fields after it but never past the record.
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

// Copies the field's text up to its terminating zero to buff, stopping early
// at a comma or a control byte other than tab, which a CSV line cannot hold;
// the position after the last character copied. Bytes of 0x80 and above are
// written as the UTF-8 form of their handheld character, and the bytes the set
// leaves undefined are dropped. buff has room for the field's width in UTF-8
// (charset::maxUtf8Bytes a byte); bytes past the returned position may be
// overwritten.
template <Field F>
char* copyField(const char* rec, char* buff)
{
    // The whole width is copied in one move and the position then kept after
    // the plain bytes: cheaper than copying them one by one.
    const char* field = rec + F.offset;
    static_assert(F.offset + fieldscan::bytesRead(F.width) <= pdb::recordSize, "the words read stay in the record");
    const std::size_t length = fieldscan::plainLength<F.width>(field);
    std::memcpy(buff, field, F.width);
    if (length < F.width && isKept(field[length]))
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
    char* p = copyField<nameField>(bytes, out);
    *p++ = ',';
    p = copyField<latField>(bytes, p);
    p = putFlag(p, rec.latns, 'N', 'S');
    p = copyField<lonField>(bytes, p);
    p = putFlag(p, rec.lonew, 'E', 'W');
    p = copyField<elevField>(bytes, p);
    *p++ = ',';
    p = copyField<gmtField>(bytes, p);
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
