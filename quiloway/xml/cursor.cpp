#include "cursor.h"

namespace xml {

namespace {

// Appends text as a message quotes it, each run of white space as one space,
// until out holds Cursor::maxRawTag bytes: the start of a tag that spans
// blocks is kept so, and gives the same text as a tag within one block.
void appendRaw(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (out.size() == Cursor::maxRawTag)
            return;
        if (!isSpace(c))
            out += c;
        else if (!out.ends_with(' '))
            out += ' ';
    }
}

}  // namespace

bool Cursor::refill()
{
    if (ended_)
        return false;
    if (blockStart_) {
        // Lines of what is still wanted from this block, then of the whole block.
        lineOf(kept_);
        if (tag_.at) {
            rawStart_.clear();
            appendRaw(rawStart_, std::string_view(tag_.at, end_));
            lineOf(tag_);
        } else {
            appendRaw(rawStart_, std::string_view(blockStart_, end_));
        }
        lines_.endBlock();
    }
    std::string_view block;
    if (!reader_.next(block)) {
        ended_ = true;
        return false;
    }
    blockStart_ = at_ = block.data();
    end_ = block.data() + block.size();
    lines_.startBlock(blockStart_, end_);
    tagStarts_.index(blockStart_, end_);
    return true;
}

bool Cursor::match(std::string_view text)
{
    for (const char c : text) {
        if (peek() != static_cast<unsigned char>(c))
            return false;
        ++at_;
    }
    return true;
}

void Cursor::skipSpaces()
{
    while (more()) {
        at_ = spacesEnd(at_);
        if (at_ != end_)
            return;
    }
}

std::size_t Cursor::lineOf(Mark& mark)
{
    if (mark.at) {
        mark.line = lines_.lineAt(mark.at);
        mark.at = nullptr;
    }
    return mark.line;
}

std::size_t Cursor::tagLine()
{
    Mark copy = tag_;
    return lineOf(copy);
}

std::string Cursor::rawTag() const
{
    std::string raw = tag_.at ? std::string() : rawStart_;
    appendRaw(raw, std::string_view(tag_.at ? tag_.at : blockStart_, at_));
    if (raw.ends_with(' '))
        raw.pop_back();
    return raw;
}

}  // namespace xml
