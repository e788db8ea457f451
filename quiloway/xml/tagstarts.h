// Where the '<' bytes of the block in hand lie, found for the whole block in
// one pass of 64-byte vector compares (common/bytescan.h) when the block is
// taken, and kept as a list of their offsets in order. The reader jumps from
// one tag to the next along the list instead of testing the bytes between
// them one by one, and, as it asks for them in order, where the next one lies
// never waits for the tag before it to be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace xml {

class TagStarts {
public:
    // Finds the '<' bytes of [start, end], less than 4 GB, so that their
    // offsets fit in 32 bits; the byte at end is '<', and the 63 bytes after
    // it may be read.
    void index(const char* start, const char* end);

    // The first '<' from `from` on, `from` in [start, end] of the block
    // indexed: at most end. Asked for in order, each costs a step or two.
    const char* next(const char* from)
    {
        const auto offset = static_cast<std::uint32_t>(from - start_);
        if (at_ > 0 && offsets_[at_ - 1] >= offset)  // a place before the last one asked for
            rewind(offset);
        while (offsets_[at_] < offset)
            ++at_;
        return start_ + offsets_[at_];
    }

    // A walk along the list for a reader that asks for places in order, from
    // the '<' found last on: a copy the reader holds in its registers, that
    // only goes forward.
    class Walk {
    public:
        // The first '<' from `from` on, `from` not before the place asked for last.
        const char* next(const char* from)
        {
            const auto offset = static_cast<std::uint32_t>(from - start_);
            while (*at_ < offset)
                ++at_;
            return start_ + *at_;
        }

    private:
        friend class TagStarts;
        Walk(const char* start, const std::uint32_t* at) : start_(start), at_(at) {}
        const char* start_;
        const std::uint32_t* at_;
    };
    Walk walk() const { return {start_, offsets_.get() + at_}; }
    // Goes on from where the walk, taken since the last call, got to.
    void keep(const Walk& walk) { at_ = static_cast<std::size_t>(walk.at_ - offsets_.get()); }

private:
    void rewind(std::uint32_t offset);

    const char* start_ = nullptr;
    std::unique_ptr<std::uint32_t[]> offsets_;  // of each '<' of the block, in order, the last at end
    std::size_t capacity_ = 0;
    std::size_t at_ = 0;  // the '<' found last; those before it lie before the place asked for last
};

}  // namespace xml
