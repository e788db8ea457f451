// Reads an XML file in large blocks of UTF-8 bytes. The input ends at the
// first Ctrl-Z byte. A UTF-8 byte-order mark is dropped; a file that declares
// ISO-8859-1 or windows-1252 is converted to UTF-8; a UTF-16 file or any other
// declared encoding is refused before the first block is handed out.
#pragma once

#include "encoding.h"
#include "pagebuffer.h"

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class BlockReader {
public:
    static constexpr std::size_t defaultBlockSize = 1 << 18;
    // Larger block sizes are taken as this: a block converted to UTF-8, up to
    // three times as large, stays far below 4 GB (see TagStarts).
    static constexpr std::size_t maxBlockSize = std::size_t{1} << 28;

    explicit BlockReader(std::istream& in, std::size_t blockSize = defaultBlockSize);

    // Bytes after the sentinel that may be read, so that scans take a
    // 64-byte span at a time and short copies from the block one of fixed
    // size (copyPadded).
    static constexpr std::size_t padding = 64;

    // The next block, never empty; false at the end of the input, on a read
    // error, or when the encoding is refused. The byte after the block is '<'
    // and may be read, and so may the `padding` bytes after it: scans for '<'
    // need no bound check. The block stays valid until the next call.
    bool next(std::string_view& block);

    bool failed() const { return failed_; }
    // The encoding that made the reader refuse the file; empty when it did not.
    const std::string& refusedEncoding() const { return refused_; }

private:
    bool read();
    void checkEncoding();

    std::istream& in_;
    std::size_t blockSize_;
    PageBuffer raw_;  // the bytes read, on a page, handed out in blocks of at most blockSize_
    std::vector<char> converted_;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;      // where the next block starts
    std::size_t sentinelAt_ = 0;  // the byte after the last block, replaced by '<'
    char replaced_ = 0;
    bool sentinel_ = false;
    bool first_ = true;
    bool done_ = false;
    bool failed_ = false;
    Encoding encoding_ = Encoding::utf8;
    std::string refused_;
};

}  // namespace xml
