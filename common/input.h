// The CSV file in the pieces the reader works with: a piece ends after a line
// feed or at 84 characters, whichever comes first. Every CR byte is dropped
// before the cut, a Ctrl-Z byte ends the input, and a NUL byte ends the text
// of its piece (the rest of the piece is read and ignored).
//
// The file is read in large blocks, so a file of a few megabytes takes a few
// system calls; each block is cleaned of CR bytes and cut at a Ctrl-Z once,
// and its pieces are handed out in place. The buffer is taken once at its
// largest and never cleared: only the pages the blocks reach are touched, so
// a short input costs little, and a long one no copies as the blocks grow.
#pragma once

#include "pagebuffer.h"

#include <cstddef>
#include <istream>
#include <string_view>

class CsvInput {
public:
    static constexpr std::size_t maxPiece = 84;
    // Bytes read from the stream at a time: the first read is small, and each
    // later one doubles up to blockSize.
    static constexpr std::size_t firstBlockSize = 1 << 12;
    static constexpr std::size_t blockSize = 1 << 18;
    // Readable bytes after every piece, so that its fields are read in place.
    static constexpr std::size_t padding = 64;

    explicit CsvInput(std::istream& in);

    // The next piece, line feed included when it was read; false at end of
    // input. The piece stays valid until the next call, padding readable
    // bytes after it.
    bool next(std::string_view& piece);

    // True when the last piece ended at a line feed, even where a NUL byte
    // ended its text before it.
    bool lineEnded() const { return lineEnded_; }

    // True when the last piece held no byte of 0x80 or above.
    bool ascii() const { return ascii_; }

    // True when reading stopped on an error rather than at the end of input.
    bool failed() const { return failed_; }

private:
    void fill();

    std::istream& in_;
    // The unread part of the last block, then the next block and padding
    // zeros; taken at the first fill.
    PageBuffer buffer_;
    std::size_t readSize_ = firstBlockSize;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t nul_ = 0;  // the first NUL byte from pos_ on, or end_
    bool blockAscii_ = true;
    bool ascii_ = true;
    bool lineEnded_ = false;
    bool done_ = false;  // nothing more comes from the stream
    bool failed_ = false;
};
