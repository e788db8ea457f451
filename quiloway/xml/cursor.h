// A position in the blocks of an XML input, with what the reader's messages
// need of it: the line and the text of the tag in hand, and the line of one
// tag kept earlier. Of the input only the block in hand and the start of
// the tag in hand are kept, so memory stays flat however long a line is.
#pragma once

#include "blockreader.h"
#include "bytes.h"
#include "lines.h"
#include "tagstarts.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace xml {

class Cursor {
public:
    // The text of a tag in a message is cut to this many bytes.
    static constexpr std::size_t maxRawTag = 84;

    explicit Cursor(BlockReader& reader) : reader_(reader) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Whether a block has been taken yet.
    bool started() const { return blockStart_ != nullptr; }
    // The byte in hand, within the block [at(), blockEnd()); the byte at
    // blockEnd() is '<', followed by BlockReader::padding readable bytes.
    const char* at() const { return at_; }
    const char* blockEnd() const { return end_; }
    void moveTo(const char* to) { at_ = to; }
    // The first '<' from `from` on, `from` in [at(), blockEnd()]: at most blockEnd().
    const char* nextTagStart(const char* from) { return tagStarts_.next(from); }
    // The same for a reader that asks for places in order (see TagStarts::Walk).
    TagStarts& tagStarts() { return tagStarts_; }
    void advance() { ++at_; }

    // Takes the next block; false at the end of the input.
    bool refill();
    // Whether a byte is in hand, taking the next block when needed.
    bool more() { return at_ != end_ || refill(); }
    // The byte in hand, as unsigned char, or -1 at the end of the input.
    int peek() { return more() ? static_cast<unsigned char>(*at_) : -1; }
    int get() { return more() ? static_cast<unsigned char>(*at_++) : -1; }
    // Passes the text that follows when it is `text`, byte by byte; false
    // at the first byte that differs, which stays in hand.
    bool match(std::string_view text);
    // Passes white space, across blocks.
    void skipSpaces();

    // The tag in hand begins at `tag`, in the block.
    void markTag(const char* tag)
    {
        tag_.at = tag;
        rawStart_.clear();
    }
    // The line on which the tag in hand began.
    std::size_t tagLine();
    // The tag in hand as written up to the byte in hand, each run of white
    // space as one space, cut to maxRawTag bytes.
    std::string rawTag() const;
    // Keeps the line of the tag in hand for keptLine().
    void keepTagLine() { kept_ = tag_; }
    std::size_t keptLine() { return lineOf(kept_); }

private:
    struct Mark {
        const char* at = nullptr;  // in the block in hand, or nullptr once line is known
        std::size_t line = 1;
    };
    std::size_t lineOf(Mark& mark);

    BlockReader& reader_;
    LineCounter lines_;
    TagStarts tagStarts_;
    const char* blockStart_ = nullptr;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    bool ended_ = false;
    Mark tag_;
    Mark kept_;
    std::string rawStart_;  // the start of a tag begun in an earlier block
};

}  // namespace xml
