#include "writer.h"

#include <algorithm>
#include <array>
#include <chrono>

using pdb::Byte;

namespace {

// Records gathered for one write: a little more than the output's buffer, so
// that each goes to the file directly.
constexpr std::size_t chunkRecords = 1024;

}  // namespace

// The system clock, not time(): time() may read a coarser clock that lags it
// by up to a tick, so the two would disagree just after a second begins.
std::uint32_t palmNow()
{
    const auto unix = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return static_cast<std::uint32_t>(unix.time_since_epoch().count()) + pdb::palmEpochOffset;
}

void writeHeader(std::ostream& fd, std::string_view name, std::uint16_t version, std::string_view dbType,
                 std::string_view creatorID, std::uint16_t numRecords, std::uint32_t now)
{
    pdb::PDBHeader h{};
    std::copy_n(name.begin(), std::min(name.size(), h.name.size() - 1), h.name.begin());
    pdb::setshort(h.flags.data(), pdb::backupFlag);
    pdb::setshort(h.version.data(), version);
    pdb::setlong(h.creationTime.data(), now);
    pdb::setlong(h.modificationTime.data(), now);
    std::copy_n(dbType.begin(), std::min(dbType.size(), h.type.size()), h.type.begin());
    std::copy_n(creatorID.begin(), std::min(creatorID.size(), h.creator.size()), h.creator.begin());
    pdb::setshort(h.numRecords.data(), numRecords);
    fd.write(reinterpret_cast<const char*>(&h), sizeof h);
}

void writeRecordOffsets(std::ostream& outFile, std::uint16_t numRecords)
{
    // The entries go out a few hundred at a time, so that the list takes no
    // room of its own however many records there are.
    std::array<Byte, 512 * pdb::listEntrySize> chunk{};
    std::size_t used = 0;
    const auto flush = [&] {
        outFile.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(used));
        used = 0;
    };
    std::uint32_t offset =
        static_cast<std::uint32_t>(pdb::headerSize + numRecords * pdb::listEntrySize + pdb::listGapSize);
    for (std::uint32_t i = 1; i <= numRecords; ++i) {
        if (used == chunk.size())
            flush();
        pdb::setlong(chunk.data() + used, offset);
        pdb::setlong(chunk.data() + used + 4, i);  // attribute byte 0, unique ID i
        used += pdb::listEntrySize;
        offset +=
            static_cast<std::uint32_t>(i <= pdb::leadingRecords ? pdb::leadingRecordSizes[i - 1] : pdb::recordSize);
    }
    flush();
    const std::array<char, pdb::listGapSize> gap{};
    outFile.write(gap.data(), gap.size());
}

void writeRecords(std::ostream& outFile, const std::vector<pdb::LocationRecord>& records,
                  std::span<const pdb::RecordIndex> order)
{
    const std::array<char, pdb::leadingBytes> init{};
    outFile.write(init.data(), pdb::leadingBytes);
    const auto write = [&](const std::vector<pdb::LocationRecord>& some) {
        outFile.write(reinterpret_cast<const char*>(some.data()),
                      static_cast<std::streamsize>(some.size() * pdb::recordSize));
    };
    if (order.empty())
        return write(records);
    // Gathered a chunk at a time, so that they take no second array and the
    // chunk stays in the cache.
    std::vector<pdb::LocationRecord> chunk;
    chunk.reserve(std::min(order.size(), chunkRecords));
    for (std::size_t start = 0; start < order.size(); start += chunkRecords) {
        chunk.clear();
        for (const pdb::RecordIndex i : order.subspan(start, std::min(chunkRecords, order.size() - start)))
            chunk.push_back(records[i]);
        write(chunk);
    }
}
