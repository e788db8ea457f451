// The attributes of a start tag that the reader above the tokenizer asks
// for by name, and their values.
#pragma once

#include "bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// A chosen attribute of the last start tag, decoded, with literal white space
// as ' '. The value is kept from its first byte that is not white space on,
// for at most maxKept bytes; a plain value of a tag that lay whole in the
// block is left there, whole, until the tokenizer reads on.
struct AttributeValue {
    // Bytes of a value kept: a bound on the tokenizer's memory, not a rule of XML.
    static constexpr std::size_t maxKept = 64;
    bool present = false;
    bool closed = false;  // its closing quote was found
    std::array<char, maxKept> bytes{};
    const char* inBlock = nullptr;  // the value in the block, when it was left there
    std::size_t size = 0;
    bool moreText = false;  // a byte other than white space follows the bytes kept
    bool plain = false;     // printable ASCII as written, without white space, commas or references

    std::string_view text() const { return {inBlock ? inBlock : bytes.data(), size}; }
    // The value is the plain text [from, to) of the block, left there.
    void setPlain(const char* from, const char* to)
    {
        inBlock = from;
        size = static_cast<std::size_t>(to - from);
        moreText = false;
        present = true;
        closed = true;
        plain = true;
    }
    // The value is [from, to) of the block as written, which the general
    // path would read to the same bytes, left there.
    void setWritten(const char* from, const char* to)
    {
        setPlain(from, to);
        plain = from != to && std::none_of(from, to, [](char c) { return (classOf(c) & notPlainValue) != 0; });
    }
    // A value about to be read, empty.
    void start()
    {
        present = true;
        closed = false;
        inBlock = nullptr;
        size = 0;
        moreText = false;
        plain = false;
    }
};

class Attributes {
public:
    // wholeTag: how many of the names, the first ones, a start tag on the
    // fast path holds (see findWholeElement).
    Attributes(std::vector<std::string_view> names, std::size_t wholeTag)
        : names_(std::move(names)), values_(names_.size()), wholeTag_(wholeTag)
    {
        for (std::size_t i = 0; i < names_.size(); ++i)
            written_.push_back(shortText(std::string(names_[i]) + '='));
    }
    // Not copied: written_ and the values belong to one tag.
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    std::size_t size() const { return names_.size(); }
    std::size_t wholeTag() const { return wholeTag_; }
    // Each name followed by '=', as a start tag in its common layout writes it, in their order.
    const ShortText* written() const { return written_.data(); }
    static constexpr std::size_t notChosen = SIZE_MAX;
    // The place of the attribute of that name among the chosen ones, or notChosen.
    std::size_t indexOf(std::string_view name) const
    {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (name == names_[i])
                return i;
        return notChosen;
    }
    // The value of the attribute of that name, or nullptr when it is not chosen.
    AttributeValue* find(std::string_view name)
    {
        const std::size_t i = indexOf(name);
        return i == notChosen ? nullptr : &values_[i];
    }
    AttributeValue* values() { return values_.data(); }
    const std::vector<AttributeValue>& all() const { return values_; }
    // A new start tag: no value given yet.
    void clear()
    {
        for (AttributeValue& value : values_)
            value.present = false;
    }

private:
    std::vector<std::string_view> names_;
    std::vector<AttributeValue> values_;
    std::vector<ShortText> written_;
    std::size_t wholeTag_;
};

}  // namespace xml
