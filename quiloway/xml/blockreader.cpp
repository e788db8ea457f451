/*
 * Hands out the input as blocks of UTF-8, each followed by a '<' that stops scans. next() refills
 * raw_ through read() once its bytes are used up, and the first fill passes through
 * checkEncoding(), which chooses the conversion or refuses the file. UTF-8 blocks are views into
 * raw_ itself; those of other encodings are built in converted_.
 */
#include "blockreader.h"

#include "encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace xml {

namespace {

constexpr char ctrlZ = 26;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

BlockReader::BlockReader(std::istream& in, std::size_t blockSize)
    // The first read holds a byte-order mark and the whole of the declaration
    // that may follow it, whatever the block size.
    : in_(in), blockSize_(std::clamp(blockSize, std::size_t{1}, maxBlockSize)),
      raw_(std::max(blockSize_, byteOrderMark.size() + maxDeclaration) + 1 + padding)
{
    // Zeroed, so that scans past the bytes read see the same bytes on every run.
    std::fill_n(raw_.data(), raw_.size(), '\0');
}

bool BlockReader::read()
{
    if (done_)
        return false;
    // Leaves room after a full read for the sentinel and the padding behind it.
    const std::size_t capacity = raw_.size() - 1 - padding;
    in_.read(raw_.data(), static_cast<std::streamsize>(capacity));
    size_ = static_cast<std::size_t>(in_.gcount());
    offset_ = 0;
    if (in_.bad())
        failed_ = true;
    if (const void* z = std::memchr(raw_.data(), ctrlZ, size_)) {
        size_ = static_cast<std::size_t>(static_cast<const char*>(z) - raw_.data());
        done_ = true;
    }
    // A short read means the end of the input or an error, so the stream is not read again.
    if (size_ < capacity)
        done_ = true;
    return size_ > 0;
}

void BlockReader::checkEncoding()
{
    std::string_view start(raw_.data(), size_);
    if (start.starts_with("\xFE\xFF") || start.starts_with("\xFF\xFE") ||
        (start.size() >= 2 && ((start[0] == 0 && start[1] == '<') || (start[0] == '<' && start[1] == 0)))) {
        refused_ = "UTF-16";
        return;
    }
    if (start.starts_with(byteOrderMark))
        start.remove_prefix(byteOrderMark.size());
    const std::string name = declaredEncoding(start);
    encoding_ = encodingNamed(name);
    if (encoding_ == Encoding::other)
        refused_ = name;
    // start is shorter than size_ only when the mark was removed; the first block then begins
    // after it.
    if (start.size() < size_)
        offset_ = byteOrderMark.size();
}

bool BlockReader::next(std::string_view& block)
{
    if (!refused_.empty())
        return false;
    // The last block's sentinel stays in place until bytes after it are handed out.
    if (sentinel_ && offset_ < size_)
        raw_.data()[sentinelAt_] = replaced_;
    sentinel_ = false;
    // A loop, since a file of nothing but a byte-order mark has offset_ equal to size_ again after
    // its first read.
    while (offset_ == size_) {
        if (!read())
            return false;
        if (first_) {
            first_ = false;
            checkEncoding();
            if (!refused_.empty())
                return false;
        }
    }
    const char* start = raw_.data() + offset_;
    const std::size_t size = std::min(blockSize_, size_ - offset_);
    offset_ += size;

    if (encoding_ == Encoding::utf8) {
        // When the block ends at size_, this is the spare byte past the data, which needs no
        // restoring.
        sentinelAt_ = offset_;
        replaced_ = raw_.data()[offset_];
        sentinel_ = true;
        raw_.data()[offset_] = '<';
        block = std::string_view(start, size);
        return true;
    }
    // A byte becomes at most three: the euro sign, 0x80 in windows-1252, is E2 82 AC in UTF-8.
    converted_.resize(3 * size + 1 + padding);
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t c = characterOf(static_cast<unsigned char>(start[i]), encoding_);
        n = static_cast<std::size_t>(encodeUtf8(c, converted_.data() + n) - converted_.data());
    }
    converted_[n] = '<';
    block = std::string_view(converted_.data(), n);
    return true;
}

}  // namespace xml
