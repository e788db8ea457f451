// The blocks an XmlTokenizer reads, and the lines its messages name.
#include "xmltokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Line feeds in [from, to), counted in runs the compiler turns into vector code.
std::size_t countLineFeeds(const char* from, const char* to)
{
    // Most blocks of a file on one line have none at all.
    from = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    if (!from)
        return 0;
    std::size_t n = 0;
    // As long a run as a byte's count holds, in whole 16-byte steps: the sum
    // of each run costs as much as several steps.
    constexpr int runSize = 240;
    for (; to - from >= runSize; from += runSize) {
        std::uint8_t run = 0;
        for (int i = 0; i < runSize; ++i)
            run += from[i] == '\n';
        n += run;
    }
    for (; from != to; ++from)
        n += *from == '\n';
    return n;
}

// Appends text as a message quotes it, each run of white space as one space,
// until out holds maxRaw bytes: the start of a tag that spans blocks is kept
// so, and gives the same text as a tag within one block.
void appendRaw(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (out.size() == XmlTokenizer::maxRaw)
            return;
        if (!isXmlSpace(c))
            out += c;
        else if (!out.ends_with(' '))
            out += ' ';
    }
}

}  // namespace

bool XmlTokenizer::refill()
{
    if (ended_)
        return false;
    if (blockStart_) {
        // Lines of what is still wanted from this block, then of the whole block.
        lineOf(pinned_);
        if (token_.at) {
            rawStart_.clear();
            appendRaw(rawStart_, std::string_view(token_.at, end_));
            lineOf(token_);
        } else {
            appendRaw(rawStart_, std::string_view(blockStart_, end_));
        }
        blockLine_ = lineAt(end_);
        afterCR_ = end_[-1] == '\r';
    }
    std::string_view block;
    if (!reader_.next(block)) {
        ended_ = true;
        return false;
    }
    blockStart_ = p_ = block.data();
    end_ = block.data() + block.size();
    counted_ = blockStart_;
    countedLine_ = blockLine_;
    blockHasCR_ = std::memchr(blockStart_, '\r', block.size()) != nullptr || (afterCR_ && *blockStart_ == '\n');
    return true;
}

std::size_t XmlTokenizer::lineAt(const char* at)
{
    if (at < counted_) {
        counted_ = blockStart_;
        countedLine_ = blockLine_;
    }
    if (!blockHasCR_) {
        countedLine_ += countLineFeeds(counted_, at);
    } else {
        // A CR ends a line, and so does a LF that does not follow a CR.
        bool cr = counted_ == blockStart_ ? afterCR_ : counted_[-1] == '\r';
        for (const char* q = counted_; q != at; ++q) {
            countedLine_ += *q == '\r' || (*q == '\n' && !cr);
            cr = *q == '\r';
        }
    }
    counted_ = at;
    return countedLine_;
}

std::size_t XmlTokenizer::lineOf(Mark& mark)
{
    if (mark.at) {
        mark.line = lineAt(mark.at);
        mark.at = nullptr;
    }
    return mark.line;
}

std::size_t XmlTokenizer::tokenLine()
{
    Mark copy = token_;
    return lineOf(copy);
}

std::size_t XmlTokenizer::pinnedLine() { return lineOf(pinned_); }

std::string XmlTokenizer::rawTag() const
{
    std::string raw = token_.at ? std::string() : rawStart_;
    appendRaw(raw, std::string_view(token_.at ? token_.at : blockStart_, p_));
    if (raw.ends_with(' '))
        raw.pop_back();
    return raw;
}
