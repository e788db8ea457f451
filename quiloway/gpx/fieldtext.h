// The text of one field of a CSV line, built from element text as it
// streams in: commas and control bytes are left out (a CSV line cannot carry
// them), every run of white space becomes one space, white space at either
// end is dropped, and the text keeps at most maxChars characters, a UTF-8
// sequence counting as one and never split.
#pragma once

#include "charset.h"
#include "pdb.h"
#include "xml/bytecopy.h"
#include "xml/bytes.h"
#include "xml/sink.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// Bytes a CSV field leaves out: the comma and control bytes other than white space.
inline bool isLeftOut(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return c == ',' || byte == 0x7F || (byte < 0x20 && !xml::isSpace(c));
}

class FieldText final : public xml::TextSink {
public:
    // maxChars is at most maxCharsKept.
    explicit FieldText(std::size_t maxChars) : max_(maxChars < maxCharsKept ? maxChars : maxCharsKept) {}

    // Empties the field for an element that gives it text; reset() empties
    // it and marks it as given by no element.
    void open() override
    {
        size_ = 0;
        chars_ = 0;
        space_ = false;
        full_ = false;
        high_ = false;
        given_ = true;
    }
    void reset()
    {
        open();
        given_ = false;
    }
    // Whether an element gave the field its text since the last reset().
    bool given() const { return given_; }
    // Whether the text holds a byte above ASCII, and so may not be UTF-8.
    bool high() const { return high_; }

    void add(char c) override
    {
        if (full_ || isLeftOut(c))
            return;
        if (xml::isSpace(c)) {
            space_ = size_ > 0;
            return;
        }
        if (space_) {
            space_ = false;
            if (!take())
                return;
            push(' ');
        }
        high_ = high_ || static_cast<unsigned char>(c) >= 0x80;
        if (!charset::isContinuation(c) && !take())
            return;
        push(c);
    }

    // A plain run (see xml::TextSink) a fresh field takes as it stands.
    void add(std::string_view run, bool plain) override
    {
        if (plain && size_ == 0 && !full_) {
            const std::size_t n = std::min(run.size(), max_);
            xml::copyPadded(text_.data(), run.data(), n);
            size_ = n;
            chars_ = n;
            full_ = run.size() > max_;
            return;
        }
        for (const char c : run) {
            // Printable ASCII between characters, the common case, in few steps.
            if (c > ' ' && c < 0x7F && c != ',' && !space_ && chars_ < max_ && size_ < text_.size()) {
                text_[size_++] = c;
                ++chars_;
                continue;
            }
            if (full_)
                return;
            add(c);
        }
    }

    // The text without the space a cut may leave at its end; at least
    // `readable` bytes may be read from its start.
    static constexpr std::size_t readable = 4 * pdb::maxName + 8;
    std::string_view value() const
    {
        std::string_view v(text_.data(), size_);
        if (v.ends_with(' '))
            v.remove_suffix(1);
        return v;
    }

private:
    static constexpr std::size_t maxCharsKept = pdb::maxName;
    static constexpr std::size_t maxBytes = readable;  // room for the longest UTF-8 characters

    // Bytes past the room for maxCharsKept characters (only in text that is not UTF-8) are dropped.
    void push(char c)
    {
        if (size_ < text_.size())
            text_[size_++] = c;
    }

    // Counts one more character; false, and no more text taken, once the field is full.
    bool take()
    {
        if (chars_ == max_) {
            full_ = true;
            return false;
        }
        ++chars_;
        return true;
    }

    std::array<char, maxBytes> text_{};
    std::size_t size_ = 0;
    std::size_t max_;
    std::size_t chars_ = 0;
    bool space_ = false;  // white space seen since the last character kept
    bool full_ = false;
    bool given_ = false;
    bool high_ = false;
};
