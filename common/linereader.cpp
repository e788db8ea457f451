#include "linereader.h"

namespace {
constexpr char ctrlZ = 26;
constexpr std::size_t bufferSize = 1 << 16;
}

LineReader::LineReader(std::istream& in) : in_(in), buffer_(bufferSize) { piece_.reserve(maxPiece); }

bool LineReader::fill()
{
    if (done_)
        return false;
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    end_ = static_cast<std::size_t>(in_.gcount());
    pos_ = 0;
    if (in_.bad())
        failed_ = true;
    if (end_ == 0)
        done_ = true;
    return end_ > 0;
}

bool LineReader::next(std::string_view& piece)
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
