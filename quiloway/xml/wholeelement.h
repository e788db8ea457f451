// The fast path of the XML reader: one element read in one go when it lies
// whole in the block in its common layout.
#pragma once

#include "attributes.h"
#include "bytes.h"
#include "cursor.h"
#include "sink.h"
#include "text.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <type_traits>

#include <string_view>

// What the reader above the tokenizer does with an element read whole:
//   start()        the start tag has been read: its attributes, line and
//                  text are the tokenizer's last tag's;
//   sinkFor(child) the sink (a TextSink) for the text of a child of that
//                  name, or nullptr to skip it; asked before the element is
//                  known to be whole, so it must change nothing;
//   end()          the end tag has been read.
// A template, so that these calls, a few for every element, are made in line.
template <class R>
concept WholeElementReader = requires(R r, std::string_view name)
{
    r.start();
    {
        r.sinkFor(name)
        } -> std::convertible_to<TextSink*>;
    r.end();
};

// Reads the next element, text before it skipped, when the whole of it lies
// in the block in this layout:
//   <name a="v" b="v">  children  </name>
// the start tag with exactly the chosen attributes, once each, in their
// order, with plain values (see plainValueEnd) and no other white space; and
// children "<child>text</child>" or "<child/>" whose text holds no markup,
// or, for a child whose text is not wanted, an element of start tags with
// quoted attributes and end tags. Then the attributes are set, and reader is
// told of the start, of each wanted child's text through its sink, and of
// the end, just as reading token by token would; true.
// Otherwise false, having read nothing but the text before the element
// (though some attributes may be set, which it sets again), and the general
// path, Tokenizer::next(), reads it.
template <WholeElementReader Reader>
bool readWholeElement(Cursor& in, Attributes& attributes, const xml::ShortText& name, Reader& reader);

namespace xml::whole {

// The most wanted children of an element read whole.
constexpr std::size_t maxWanted = 8;

// The start tag at `tag`: past its '>', its values set; nullptr when it is
// not in the layout readWholeElement() takes, some values set perhaps, which
// Tokenizer::next() sets again when it reads the tag.
inline const char* startTagEnd(const char* tag, const ShortText& name, Attributes& attributes)
{
    // Held here, as the stores below could change them as far as the compiler knows.
    const std::size_t count = attributes.size();
    const ShortText* const written = attributes.written();
    AttributeValue* const values = attributes.values();
    if (!name.at(tag + 1))
        return nullptr;
    const char* next = tag + 1 + name.size;
    for (std::size_t i = 0; i < count; ++i) {
        if (!isSpace(*next))
            return nullptr;
        next = spacesEnd(next + 1);
        if (!written[i].at(next))
            return nullptr;
        next += written[i].size;
        const char* valueEnd = plainValueEnd(next);
        if (!valueEnd)
            return nullptr;
        values[i].setPlain(next + 1, valueEnd);
        next = valueEnd + 1;
    }
    return *next == '>' ? next + 1 : nullptr;
}

// Past an element none of whose text is wanted, from its name's end, up to
// and past its end tag, elements inside it counted, when it lies whole in
// the block [.., end) and holds start tags with quoted attributes and end
// tags only; nullptr for any other.
const char* skipElement(const char* nameEnd, const char* end);

// The text of a wanted child, [from, to) of the block.
template <class Sink>
struct ChildText {
    Sink* sink;
    const char* from;
    const char* to;
    bool plain;
};

}  // namespace xml::whole

template <WholeElementReader Reader>
bool readWholeElement(Cursor& in, Attributes& attributes, const xml::ShortText& name, Reader& reader)
{
    using namespace xml;
    using namespace xml::whole;
    if (!in.started())
        return false;
    const char* const end = in.blockEnd();
    // The text before the tag is skipped, as Tokenizer::next() would, so that
    // the call that reads the tag when this one does not finds it at once.
    const char* const tag = findTagStart(in.at(), end);
    in.moveTo(tag);
    if (tag == end)
        return false;
    const char* const content = startTagEnd(tag, name, attributes);
    if (!content)
        return false;

    // The children, up to the end tag, with the texts that are wanted.
    std::array<ChildText<std::remove_pointer_t<decltype(reader.sinkFor({}))>>, maxWanted> wanted;
    std::size_t count = 0;
    const char* next = content;
    const char* close = nullptr;  // the element's end tag
    for (;;) {
        const char* child = findTagStart(next, end);
        if (child == end)
            return false;
        if (child[1] == '/') {
            close = child;
            next = endTagEnd(child + 2, {});
            if (next[-1] != '>')
                return false;
            break;
        }
        TagName childName{child + 1, shortNameEnd(child + 1)};
        // Other markup, or a name that begins with a byte no name begins with.
        if (childName.end == childName.local)
            return false;
        // A short name directly followed by '>', the common case, needs no
        // more checks. Any other is read again whole: it may have a prefix,
        // be longer, or go on past a byte below 'A' ("ele2", "ele+").
        if (*childName.end != '>') {
            childName = tagName(child + 1);
            // A name cut by the end of the block is not the element's.
            if (childName.end == end || static_cast<std::size_t>(childName.end - childName.local) > maxNameKept)
                return false;
        }
        auto* const sink = reader.sinkFor(
            std::string_view(childName.local, static_cast<std::size_t>(childName.end - childName.local)));
        if (sink && count == maxWanted)
            return false;
        if (*childName.end == '/' && childName.end[1] == '>') {
            if (sink)
                wanted[count++] = {sink, nullptr, nullptr, true};
            next = childName.end + 2;
            continue;
        }
        // A child with attributes or elements inside is taken only when skipped.
        if (*childName.end != '>') {
            if (sink || !(next = skipElement(childName.end, end)))
                return false;
            continue;
        }
        const char* const text = childName.end + 1;
        // Plain text, the common case, is found by the scan that takes it.
        const char* childClose = sink ? plainRunEnd(text) : text;
        const bool plain = *childClose == '<';
        if (!plain)
            childClose = findTagStart(childClose, end);
        if (childClose == end)
            return false;
        if (childClose[1] != '/') {
            if (sink || !(next = skipElement(childName.end, end)))
                return false;
            continue;
        }
        next = endTagEnd(childClose + 2, std::string_view(child + 1, childName.end));
        if (next[-1] != '>')
            return false;
        if (sink)
            wanted[count++] = {sink, text, childClose, plain};
    }

    // The element is whole: it is read.
    in.markTag(tag);
    in.moveTo(content);
    reader.start();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& child = wanted[i];
        child.sink->open();
        if (child.from == child.to)
            continue;
        if (child.plain) {
            child.sink->add(std::string_view(child.from, child.to), true);
        } else {
            in.moveTo(child.from);
            readText(in, *child.sink);
        }
    }
    in.markTag(close);
    in.moveTo(next);
    reader.end();
    return true;
}
