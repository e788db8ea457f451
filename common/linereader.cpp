#include "linereader.h"

#include <algorithm>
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

bool LineReader::next(std::string_view& piece)
{
    // Most pieces lie whole in the buffer before its next special byte: they
    // are handed out in place.
    const char* start = buffer_.data() + pos_;
    const std::size_t span = std::min(maxPiece, special_ - pos_);
    if (const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', span)); lineFeed || span == maxPiece) {
        const std::size_t size = lineFeed ? static_cast<std::size_t>(lineFeed - start) + 1 : maxPiece;
        pos_ += size;
        piece = std::string_view(start, size);
        return true;
    }
    // Otherwise a special byte comes within a piece's length. When it is the
    // CR of a CR LF, the piece is the line without it.
    if (special_ + 1 < end_ && buffer_[special_] == '\r' && buffer_[special_ + 1] == '\n') {
        piece_.assign(start, special_ - pos_);
        piece_ += '\n';
        pos_ = special_ + 2;
        special_ = findSpecial();
        piece = piece_;
        return true;
    }
    const bool more = nextByBytes(piece);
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
