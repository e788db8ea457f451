// The tags of a child that lies whole in the block, read in one go for the
// fast path, when each is in a common layout: start tags whose names hold at
// most one colon, that declare no namespace, and whose chosen attributes
// have values that the general path reads to their bytes as written; and
// end tags. Text between them is passed over.
#pragma once

#include "attributes.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace xml {

class WholeTags {
public:
    static constexpr std::size_t maxTags = 8;    // tags read in one go; a child of more is read on the general path
    static constexpr std::size_t maxValues = 8;  // chosen values among them

    struct Value {
        std::size_t chosen;  // its place among the chosen attributes
        const char* from;    // its bytes [from, to) in the block
        const char* to;
    };
    struct Tag {
        bool end = false;
        bool selfClosing = false;
        bool prefixed = false;
        std::string_view prefix;  // as written, when prefixed
        std::string_view local;   // empty when longer than maxNameKept
        std::size_t firstValue = 0;
        std::size_t values = 0;
    };

    // Reads the tags of [from, to), which starts with a '<' and ends past a
    // '>', as findWholeElement() found it. False when one of them is in
    // another layout, or there are more than the limits above.
    bool read(const char* from, const char* to, const Attributes& attributes);

    std::size_t size() const { return size_; }
    const Tag& operator[](std::size_t i) const { return tags_[i]; }
    const Value& value(std::size_t i) const { return values_[i]; }

private:
    const char* startTag(const char* from, const Attributes& attributes, Tag& tag);

    std::array<Tag, maxTags> tags_{};
    std::array<Value, maxValues> values_{};
    std::size_t size_ = 0;
    std::size_t valueCount_ = 0;
};

}  // namespace xml
