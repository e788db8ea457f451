// The location CSV lines quiloway writes, gathered in one buffer and
// written in large pieces.
#pragma once

#include "pdb.h"
#include "scanner.h"
#include "xml/attributes.h"
#include "xml/bytecopy.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// The bytes of a CSV line, gathered in one buffer without a library call per field.
class LineBuffer {
public:
    static constexpr std::size_t flushAt = 1 << 16;

    explicit LineBuffer(std::size_t gmtSize) : data_(flushAt + maxLine + gmtSize + xml::paddedCopy, '\0') {}

    // Where a line goes: its bytes are put at a pointer of its own, which stays
    // in a register where the buffer's size would be read again after every byte.
    struct Line {
        char* at;
        void put(std::string_view text)
        {
            xml::copyBytes(at, text.data(), text.size());
            at += text.size();
        }
        // text lies at the start of xml::paddedCopy readable bytes.
        void putPadded(std::string_view text)
        {
            xml::copyPadded(at, text.data(), text.size());
            at += text.size();
        }
        void put(char c) { *at++ = c; }
    };
    Line lineStart() { return Line{data_.data() + size_}; }
    void lineEnd(Line line) { size_ = static_cast<std::size_t>(line.at - data_.data()); }
    bool full() const { return size_ >= flushAt; }
    void writeTo(std::ostream& out)
    {
        out.write(data_.data(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    // The longest line: name and elevation (an ele's text and " m", or the
    // text as stored) of up to 4 bytes a character, two coordinates cut from
    // values of at most xml::AttributeValue::maxKept bytes, separators and
    // hemispheres; the triple comes on top.
    static constexpr std::size_t maxLine =
        4 * (pdb::maxName + std::max(maxGpxElevation + 2, pdb::maxElevation)) + 2 * xml::AttributeValue::maxKept + 16;
    std::string data_;
    std::size_t size_ = 0;
};
