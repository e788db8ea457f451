// The fast path of the XML reader: one element found in one go when it lies
// whole in the block in its common layout.
#pragma once

#include "attributes.h"
#include "bytes.h"
#include "cursor.h"
#include "tagstarts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace xml {

// An element found whole in the block: where its parts lie, and the texts of
// its wanted children in their order.
struct WholeElement {
    static constexpr std::size_t maxTexts = 8;  // the most wanted children taken
    static constexpr std::size_t notWanted = SIZE_MAX;
    struct Text {
        std::size_t wanted;  // which of the wanted names the child has
        const char* from;    // its text [from, to) in the block
        const char* to;
        bool plain;   // a plain run (see TextSink)
        bool markup;  // the child holds attributes or elements: [from, to) is all of it, from its '<'
    };
    const char* tag = nullptr;      // the start tag
    const char* content = nullptr;  // past the start tag
    const char* endTag = nullptr;
    const char* after = nullptr;  // past the end tag
    std::array<Text, maxTexts> texts{};
    std::size_t count = 0;

    std::span<const Text> wantedTexts() const { return {texts.data(), count}; }
};

// Finds the next element, text before it skipped, when the whole of it lies
// in the block in this layout:
//   <name a="v" b="v">  children  </name>
// the start tag with exactly the first Attributes::wholeTag() of the chosen
// attributes, once each, in their order (the others' values are left unset), with plain values (see plainValueEnd) and
// no other white space; and children "<child>text</child>" or "<child/>" whose text holds no markup, or, for a child
// whose text is not wanted, an element of start tags with quoted attributes and end tags. which(name), given a child's
// local name, says which of the children wanted it is, or WholeElement::notWanted; it is a template, so that the
// compare is made in line. True, the attributes set and nothing read; the tokenizer then reads the element from
// `element` (see Tokenizer::readWhole). Otherwise false, having read nothing but the text before the element (though
// some attributes may be set, which it sets again), and the general path, Tokenizer::next(), reads it.
template <class Which>
bool findWholeElement(Cursor& in, Attributes& attributes, const ShortText& name, Which which, WholeElement& element);

// Whether a wanted child that holds markup may hold an element of that
// local name: its bytes hold the name after a '<' or a ':'.
inline bool mayHoldElement(const WholeElement::Text& text, std::string_view localName)
{
    const std::string_view bytes(text.from, static_cast<std::size_t>(text.to - text.from));
    for (std::size_t at = bytes.find(localName); at != std::string_view::npos; at = bytes.find(localName, at + 1))
        if (at > 0 && (bytes[at - 1] == '<' || bytes[at - 1] == ':'))
            return true;
    return false;
}

namespace whole {

// The start tag at `tag`: past its '>', its values set; nullptr when it is
// not in the layout findWholeElement() takes, some values set perhaps, which
// Tokenizer::next() sets again when it reads the tag.
inline const char* startTagEnd(const char* tag, const ShortText& name, Attributes& attributes)
{
    // Held here, as the stores below could change them as far as the compiler knows.
    const std::size_t count = attributes.wholeTag();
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
// tags only; nullptr for any other. Its tags are found along `tags`.
const char* skipElement(const char* nameEnd, const char* end, TagStarts::Walk& tags);

}  // namespace whole

template <class Which>
bool findWholeElement(Cursor& in, Attributes& attributes, const ShortText& name, Which which, WholeElement& element)
{
    using namespace whole;
    if (!in.started())
        return false;
    const char* const end = in.blockEnd();
    // The text before the tag is skipped, as Tokenizer::next() would, so that
    // the call that reads the tag when this one does not finds it at once.
    const char* const tag = in.nextTagStart(in.at());
    in.moveTo(tag);
    if (tag == end)
        return false;
    // The tags of the element are asked for in order.
    TagStarts::Walk tags = in.tagStarts().walk();
    element.tag = tag;
    element.content = startTagEnd(tag, name, attributes);
    if (!element.content)
        return false;

    // The children, up to the end tag, with the texts that are wanted.
    std::size_t count = 0;
    const char* next = element.content;
    for (;;) {
        const char* const child = tags.next(next);
        if (child == end)
            return false;
        if (child[1] == '/') {
            element.endTag = child;
            element.after = endTagEnd(child + 2, {});
            element.count = count;
            in.tagStarts().keep(tags);
            return element.after[-1] == '>';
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
        const std::size_t wanted =
            which(std::string_view(childName.local, static_cast<std::size_t>(childName.end - childName.local)));
        const bool sink = wanted != WholeElement::notWanted;
        if (sink && count == WholeElement::maxTexts)
            return false;
        if (*childName.end == '/' && childName.end[1] == '>') {
            if (sink)
                element.texts[count++] = {wanted, nullptr, nullptr, true, false};
            next = childName.end + 2;
            continue;
        }
        // A child with attributes or elements inside is skipped; a wanted one
        // is marked as holding markup, for the caller to read (see Tokenizer::readWholeTags and enterWhole).
        const auto skipped = [&] {
            next = skipElement(childName.end, end, tags);
            if (next && sink)
                element.texts[count++] = {wanted, child, next, false, true};
            return next != nullptr;
        };
        if (*childName.end != '>') {
            if (!skipped())
                return false;
            continue;
        }
        const char* const text = childName.end + 1;
        const char* const childClose = tags.next(text);
        const bool plain = sink && isPlainRun(text, childClose);
        if (childClose == end)
            return false;
        if (childClose[1] != '/') {
            if (!skipped())
                return false;
            continue;
        }
        next = endTagEnd(childClose + 2, std::string_view(child + 1, childName.end));
        if (next[-1] != '>')
            return false;
        if (sink)
            element.texts[count++] = {wanted, text, childClose, plain, false};
    }
}

}  // namespace xml
