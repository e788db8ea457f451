#include "input.h"

#include "charset.h"
#include "stages.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char ctrlZ = 26;

// The first c in [from, end), or end.
std::size_t find(const std::vector<char>& buffer, std::size_t from, std::size_t end, char c)
{
    if (from == end)
        return end;
    const void* at = std::memchr(buffer.data() + from, c, end - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer.data()) : end;
}

}  // namespace

CsvInput::CsvInput(std::istream& in) : in_(in) {}

// Keeps the unread bytes, less than a piece, and reads a block after them.
void CsvInput::fill()
{
    stages::enter(stages::Stage::read);
    const std::size_t kept = end_ - pos_;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
              buffer_.begin());
    if (buffer_.size() < kept + readSize_ + padding)
        buffer_.resize(kept + readSize_ + padding);
    in_.read(buffer_.data() + kept, static_cast<std::streamsize>(readSize_));
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (in_.bad())
        failed_ = true;
    if (got < readSize_)
        done_ = true;
    readSize_ = std::min(2 * readSize_, blockSize);
    stages::enter(stages::Stage::parse);

    pos_ = 0;
    end_ = find(buffer_, kept, kept + got, ctrlZ);
    if (end_ < kept + got)
        done_ = true;
    // CR bytes go before the pieces are cut.
    const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(find(buffer_, kept, end_, '\r'));
    end_ = static_cast<std::size_t>(std::remove(from, buffer_.begin() + static_cast<std::ptrdiff_t>(end_), '\r') -
                                    buffer_.begin());
    nul_ = find(buffer_, 0, end_, '\0');
    blockAscii_ = charset::isAscii(std::string_view(buffer_.data(), end_));
}

bool CsvInput::next(std::string_view& piece)
{
    // A piece is cut only where it lies whole in the buffer, or at the end of input.
    if (end_ - pos_ < maxPiece && !done_ && find(buffer_, pos_, end_, '\n') == end_)
        fill();
    if (pos_ == end_)
        return false;
    const std::size_t limit = std::min(pos_ + maxPiece, end_);
    const std::size_t lineFeed = find(buffer_, pos_, limit, '\n');
    const std::size_t after = lineFeed < limit ? lineFeed + 1 : limit;
    std::size_t textEnd = after;
    if (nul_ < after) {
        textEnd = nul_;
        nul_ = find(buffer_, after, end_, '\0');
    }
    piece = std::string_view(buffer_.data() + pos_, textEnd - pos_);
    ascii_ = blockAscii_ || charset::isAscii(piece);
    pos_ = after;
    return true;
}
