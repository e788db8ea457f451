#include "input.h"

#include "bytescan.h"
#include "charset.h"
#include "pagebuffer.h"
#include "readstages.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr char ctrlZ = 26;

// The first c in [from, end) of buffer, or end.
std::size_t find(const char* buffer, std::size_t from, std::size_t end, char c)
{
    if (from == end)
        return end;
    const void* at = std::memchr(buffer + from, c, end - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer) : end;
}

// The first line feed in [from, limit) of buffer, or limit: a piece's bytes
// sixteen at a time, inline, where a library search is a call for each
// short piece. Up to 15 bytes past limit are read: the padding holds them.
std::size_t lineFeed(const char* buffer, std::size_t from, std::size_t limit)
{
    static_assert(CsvInput::padding >= bytescan::spanSize);
    for (std::size_t at = from; at < limit; at += bytescan::spanSize) {
        if (const bytescan::Mask feeds = bytescan::anyOf<bytescan::Scan, '\n'>(buffer + at))
            return std::min(at + static_cast<std::size_t>(std::countr_zero(feeds)), limit);
    }
    return limit;
}

// Each block is read at readAt, on a page, and what a fill keeps of the last
// one, less than a piece, goes just before it. Every block but the last is a
// whole number of pages, so each read is page-aligned in memory and in the file.
constexpr std::size_t readAt = pageSize;
static_assert(readAt >= CsvInput::maxPiece && CsvInput::firstBlockSize % pageSize == 0);
constexpr std::size_t bufferSize = readAt + CsvInput::blockSize + CsvInput::padding;

}  // namespace

CsvInput::CsvInput(std::istream& in) : in_(in) {}

// Keeps the unread bytes, less than a piece, and reads a block after them.
void CsvInput::fill()
{
    stagetimes::enter(readstages::read);
    const std::size_t kept = end_ - pos_;
    const std::size_t first = readAt - kept;
    if (buffer_.size() == 0)
        buffer_ = PageBuffer(bufferSize);
    char* const buffer = buffer_.data();
    std::memmove(buffer + first, buffer + pos_, kept);
    in_.read(buffer + readAt, static_cast<std::streamsize>(readSize_));
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (in_.bad())
        failed_ = true;
    if (got < readSize_)
        done_ = true;
    readSize_ = std::min(2 * readSize_, blockSize);
    stagetimes::enter(readstages::parse);

    pos_ = first;
    end_ = find(buffer, readAt, readAt + got, ctrlZ);
    if (end_ < readAt + got)
        done_ = true;
    // CR bytes go before the pieces are cut.
    end_ =
        static_cast<std::size_t>(std::remove(buffer + find(buffer, readAt, end_, '\r'), buffer + end_, '\r') - buffer);
    std::fill_n(buffer + end_, padding, '\0');
    nul_ = find(buffer, first, end_, '\0');
    blockAscii_ = charset::isAscii(std::string_view(buffer + first, end_ - first));
}

bool CsvInput::next(std::string_view& piece)
{
    // A piece is cut only where it lies whole in the buffer, or at the end of input.
    if (end_ - pos_ < maxPiece && !done_ && find(buffer_.data(), pos_, end_, '\n') == end_)
        fill();
    if (pos_ == end_)
        return false;
    const std::size_t limit = std::min(pos_ + maxPiece, end_);
    const std::size_t feed = lineFeed(buffer_.data(), pos_, limit);
    const std::size_t after = feed < limit ? feed + 1 : limit;
    lineEnded_ = feed < limit;
    std::size_t textEnd = after;
    if (nul_ < after) {
        textEnd = nul_;
        nul_ = find(buffer_.data(), after, end_, '\0');
    }
    piece = std::string_view(buffer_.data() + pos_, textEnd - pos_);
    ascii_ = blockAscii_ || charset::isAscii(piece);
    pos_ = after;
    return true;
}
