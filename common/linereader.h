// Reads a text file in the pieces the location tools work with: a piece ends
// after a line feed or at 84 characters, whichever comes first. Every CR byte
// is dropped before the cut, a Ctrl-Z byte ends the input, and a NUL byte ends
// the text of its piece (the rest of the piece is read and ignored).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    static constexpr std::size_t maxPiece = 84;
    // Bytes read from the stream at a time: the first read is small, so a
    // short input costs little, and each later one doubles up to the largest.
    static constexpr std::size_t firstBufferSize = 1 << 8;
    static constexpr std::size_t bufferSize = 1 << 16;

    explicit LineReader(std::istream& in);

    // The next piece, line feed included when it was read; false at end of input.
    // The piece stays valid until the next call.
    bool next(std::string_view& piece);

    // True when the last piece held no byte of 0x80 or above. Found from one
    // scan of each buffer, so an ASCII file costs no pass per piece.
    bool ascii() const { return ascii_; }

    // True when reading stopped on an error rather than at the end of input.
    bool failed() const { return failed_; }

private:
    bool fill();
    bool nextByBytes(std::string_view& piece);
    std::size_t findSpecial() const;
    std::size_t findHigh(std::size_t from) const;
    bool asciiUpTo(std::size_t end);

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t special_ = 0;  // the first CR, Ctrl-Z or NUL from pos_ on, or end_
    std::size_t high_ = 0;     // the first byte of 0x80 or above from where it was last sought, or end_
    bool ascii_ = true;
    bool done_ = false;
    bool failed_ = false;
    std::string piece_;
};
