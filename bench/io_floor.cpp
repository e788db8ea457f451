// Reading and writing only: what quiloway and quilodump do with their files,
// without looking at a byte of the input. It reads INPUT through an ifstream
// in blocks of 256 KB, as the programs do, and writes OUTPUT_BYTES bytes of it
// (each block more than once where the output is the larger) through an OutputFile (unnamed temporary file, sync,
// rename, directory sync) in writes of 64 KB, spread over the input as a converter's output is. Both buffers start on a
// page, as the programs' do, so every read and write is page-aligned in memory and in the file. It links the same C++
// runtime as the programs, so their start-up is in it too. bench/run times it beside cat: the part of a program's time
// that no faster parser can take away.
//
// Usage: io_floor INPUT OUTPUT OUTPUT_BYTES
#include "outputfile.h"
#include "pagebuffer.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>

namespace {

constexpr std::size_t blockSize = 1 << 18;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: io_floor INPUT OUTPUT OUTPUT_BYTES\n";
        return 2;
    }
    const std::string_view bytesArg = argv[3];
    unsigned long long outputBytes = 0;
    if (std::from_chars(bytesArg.data(), bytesArg.data() + bytesArg.size(), outputBytes).ptr !=
        bytesArg.data() + bytesArg.size()) {
        std::cerr << "io_floor: OUTPUT_BYTES must be a number: " << bytesArg << '\n';
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    if (!in) {
        std::cerr << "io_floor: cannot open " << argv[1] << '\n';
        return 1;
    }
    const auto inputBytes = static_cast<unsigned long long>(in.tellg());
    in.seekg(0);
    OutputFile out(argv[2]);
    if (!out.isOpen()) {
        std::cerr << "io_floor: cannot create " << argv[2] << '\n';
        return 1;
    }

    PageBuffer block(blockSize);
    PageBuffer pending(outputBlockSize);
    std::size_t held = 0;
    unsigned long long readSoFar = 0, written = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        readSoFar += n;
        // The output's share of the input read so far, taken from this block,
        // and from it again where the output is larger than the input.
        const unsigned long long due = inputBytes == 0 ? outputBytes : outputBytes * readSoFar / inputBytes;
        auto share = static_cast<std::size_t>(due - written);
        written += share;
        for (std::size_t at = 0; share > 0;) {
            const std::size_t part = std::min({share, pending.size() - held, n - at});
            std::memcpy(pending.data() + held, block.data() + at, part);
            held += part;
            share -= part;
            at = (at + part) % n;
            if (held == pending.size()) {
                out.stream().write(pending.data(), static_cast<std::streamsize>(held));
                held = 0;
            }
        }
    }
    out.stream().write(pending.data(), static_cast<std::streamsize>(held));
    if (in.bad()) {
        std::cerr << "io_floor: cannot read " << argv[1] << '\n';
        return 1;
    }
    return out.commit(std::cerr) ? 0 : 1;
}
