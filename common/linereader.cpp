#include "linereader.h"

#include "charset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {
constexpr char ctrlZ = 26;
}

LineReader::LineReader(std::istream& in) : in_(in), buffer_(firstBufferSize) { piece_.reserve(maxPiece); }

bool LineReader::fill()
{
    if (done_)
        return false;
    if (end_ == buffer_.size() && buffer_.size() < bufferSize)
        buffer_.resize(buffer_.size() * 2);
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    end_ = static_cast<std::size_t>(in_.gcount());
    pos_ = 0;
    high_ = findHigh(0);
    if (in_.bad())
        failed_ = true;
    if (end_ == 0)
        done_ = true;
    return end_ > 0;
}

std::size_t LineReader::findSpecial() const
{
    const char* from = buffer_.data() + pos_;
    std::size_t size = end_ - pos_;
    for (const char special : {'\r', ctrlZ, '\0'}) {
        if (const void* at = std::memchr(from, special, size))
            size = static_cast<std::size_t>(static_cast<const char*>(at) - from);
    }
    return pos_ + size;
}

std::size_t LineReader::findHigh(std::size_t from) const
{
    // Thirty-two bytes a turn, then the byte itself.
    constexpr std::uint64_t highBits = 0x8080808080808080U;
    constexpr std::size_t block = 4 * sizeof(std::uint64_t);
    const char* data = buffer_.data();
    std::size_t at = from;
    for (; at + block <= end_; at += block) {
        std::array<std::uint64_t, 4> words;
        std::memcpy(words.data(), data + at, block);
        if ((words[0] | words[1] | words[2] | words[3]) & highBits)
            break;
    }
    while (at < end_ && static_cast<unsigned char>(data[at]) < 0x80)
        ++at;
    return at;
}

// True when the buffer holds no high byte from pos_ up to end.
bool LineReader::asciiUpTo(std::size_t end)
{
    if (high_ < pos_)
        high_ = findHigh(pos_);
    return high_ >= end;
}

bool LineReader::next(std::string_view& piece)
{
    // Most pieces lie whole in the buffer before its next special byte: they
    // are handed out in place.
    const char* start = buffer_.data() + pos_;
    const std::size_t span = std::min(maxPiece, special_ - pos_);
    if (const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', span)); lineFeed || span == maxPiece) {
        const std::size_t size = lineFeed ? static_cast<std::size_t>(lineFeed - start) + 1 : maxPiece;
        ascii_ = asciiUpTo(pos_ + size);
        pos_ += size;
        piece = std::string_view(start, size);
        return true;
    }
    // Otherwise a special byte comes within a piece's length. When it is the
    // CR of a CR LF, the piece is the line without it.
    if (special_ + 1 < end_ && buffer_[special_] == '\r' && buffer_[special_ + 1] == '\n') {
        ascii_ = asciiUpTo(special_);
        piece_.assign(start, special_ - pos_);
        piece_ += '\n';
        pos_ = special_ + 2;
        special_ = findSpecial();
        piece = piece_;
        return true;
    }
    // At the end of input piece is left as it was, and may point into a buffer
    // that has since grown: it is not looked at.
    const bool more = nextByBytes(piece);
    ascii_ = !more || charset::isAscii(piece);
    special_ = findSpecial();
    return more;
}

bool LineReader::nextByBytes(std::string_view& piece)
{
    piece_.clear();
    std::size_t textLength = std::string::npos;  // set at the first NUL byte
    while (piece_.size() < maxPiece) {
        if (pos_ == end_ && !fill())
            break;
        const char c = buffer_[pos_++];
        if (c == '\r')
            continue;
        if (c == ctrlZ) {
            done_ = true;
            end_ = pos_;
            break;
        }
        if (c == '\0' && textLength == std::string::npos)
            textLength = piece_.size();
        piece_.push_back(c);
        if (c == '\n')
            break;
    }
    if (piece_.empty())
        return false;
    piece = std::string_view(piece_).substr(0, textLength);
    return true;
}
