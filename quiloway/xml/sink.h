// Where the XML reader hands the text of an element the reader above it wants.
#pragma once

#include <string_view>

namespace xml {

class TextSink {
public:
    // An element that gives this sink its text begins.
    virtual void open() = 0;
    // The next byte of text, decoded.
    virtual void add(char c) = 0;
    // The next run of text, decoded. plain: the run is printable ASCII without
    // commas, its spaces single and between other bytes, and lies in a block,
    // so that BlockReader::padding bytes may be read from its start.
    virtual void add(std::string_view run, bool plain) = 0;

protected:
    ~TextSink() = default;
};

}  // namespace xml
