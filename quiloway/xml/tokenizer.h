// Cuts XML markup into the tokens a reader of elements needs: start tags
// (local name, the values of chosen attributes, self-closing or not), end tags
// and the end of the input. Text between them is skipped, or, while a sink is
// set, decoded into it (see readText); CDATA sections go to the sink as they
// stand. Comments, processing instructions and DOCTYPE declarations are
// passed whole. Markup that is not well-formed is read on as best it can be;
// it never makes the tokenizer read past its input.
//
// Everything is read here a byte at a time through the cursor, but for the
// text between tags, passed to the next '<' that the cursor's list of a
// block's '<' bytes gives (see tagstarts.h). The one fast path, readWhole(),
// takes a whole element that lies in the block in its common layout in one
// go (see wholeelement.h), stepping along that list from tag to tag, and
// readWholeTags() the tags of a child of it that holds markup (wholetags.h).
#pragma once

#include "attributes.h"
#include "blockreader.h"
#include "bytes.h"
#include "cursor.h"
#include "markup.h"
#include "namespaces.h"
#include "sink.h"
#include "text.h"
#include "wholeelement.h"
#include "wholetags.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

enum class TokenKind { startTag, endTag, end };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string_view name;  // the local name, after any prefix; empty when longer than maxNameKept
    bool selfClosing = false;
};

// A name against a literal: its size first, then a compare of known size,
// which the compiler makes in line.
template <std::size_t N>
bool isName(std::string_view name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

class Tokenizer {
public:
    // attributeNames: the attributes whose values start tags give, in this
    // order; the fast path takes elements whose start tag holds exactly the
    // first wholeTagAttributes of them (see findWholeElement).
    Tokenizer(BlockReader& reader, std::vector<std::string_view> attributeNames, std::size_t wholeTagAttributes);

    // The next tag, or the end of the input; the token and its name are
    // valid until the next call.
    const Token& next();
    // The fast path: the next element, when it lies whole in the block in
    // its common layout (see findWholeElement). On true its start tag is the
    // last tag read; the caller takes the text of each wanted child with
    // readWholeText(), in their order, and ends with readWholeEnd().
    template <class Which>
    bool readWhole(const ShortText& name, Which which, WholeElement& element)
    {
        closeSelfClosed();
        if (sink_ || !findWholeElement(in_, attributes_, name, which, element))
            return false;
        in_.markTag(element.tag);
        in_.moveTo(element.content);
        return true;
    }
    // The text of a wanted child of the element readWhole() found, into
    // sink, a TextSink (a template, so that a plain run is taken in line).
    template <class Sink>
    void readWholeText(const WholeElement::Text& text, Sink& sink)
    {
        if (text.from == text.to)
            return;
        if (text.plain) {
            sink.add(std::string_view(text.from, text.to), true);
        } else {
            in_.moveTo(text.from);
            readText(in_, sink);
        }
    }
    // Reads the rest of the element readWhole() found on the general path
    // instead, from a wanted child that holds markup on: next() gives the
    // tokens of that child and of those after it, then the element's end
    // tag. The texts of the wanted children before it are taken first.
    void enterWhole(const WholeElement::Text& child)
    {
        namespaces_.open();
        in_.moveTo(child.from);
    }
    // The tags of a wanted child that holds markup, whose text is not taken,
    // read in one go when they are in the layout WholeTags reads: from its
    // start tag to its end tag, each is given to visit() as next() would give
    // it, with the same values and namespace URI. Otherwise false, having
    // given none; enterWhole() then reads the child.
    template <class Visit>
    bool readWholeTags(const WholeElement::Text& child, Visit visit)
    {
        if (!wholeTags_.read(child.from, child.to, attributes_))
            return false;
        for (std::size_t i = 0; i < wholeTags_.size(); ++i)
            visit(static_cast<const Token&>(takeWholeTag(wholeTags_[i])));
        return true;
    }
    // Past the end tag of that element, which becomes the last tag read.
    void readWholeEnd(const WholeElement& element)
    {
        in_.markTag(element.endTag);
        in_.moveTo(element.after);
    }

    // Text from here on goes to sink, until it is set to nullptr.
    void setSink(TextSink* sink) { sink_ = sink; }
    // The values of the chosen attributes of the last start tag, in their order.
    const std::vector<AttributeValue>& attributes() const { return attributes_.all(); }
    // The namespace URI of the last start tag's name, read on the general
    // path: its prefix's, or the default namespace's; empty for none, and
    // for a prefix longer than maxNameKept bytes.
    std::string_view namespaceUri() const
    {
        if (tagName_.prefixed && !tagName_.prefixKept)
            return {};
        return namespaces_.uri(tagName_.prefixText());
    }

    // The line on which the last tag began, and that tag as written (see Cursor).
    std::size_t tagLine() { return in_.tagLine(); }
    std::string rawTag() const { return in_.rawTag(); }
    void keepTagLine() { in_.keepTagLine(); }
    std::size_t keptLine() { return in_.keptLine(); }

    Unfinished unfinished() const { return unfinished_; }
    std::size_t unfinishedLine() { return in_.tagLine(); }

private:
    // A name: its local part and its prefix, each kept when at most maxNameKept bytes.
    struct Name {
        std::array<char, maxNameKept> bytes{};
        std::size_t size = 0;
        bool prefixed = false;
        bool prefixKept = false;
        std::array<char, maxNameKept> prefix{};
        std::size_t prefixSize = 0;

        std::string_view text() const { return {bytes.data(), size}; }
        std::string_view prefixText() const { return {prefix.data(), prefixSize}; }
    };

    bool readName(Name& name);
    const Token& takeWholeTag(const WholeTags::Tag& tag);
    bool startTag(Token& token);
    void attribute();
    void readValue(AttributeValue& value, int quote);
    bool endTag(Token& token);
    bool isDeclaration(const Name& name) const;
    // The declarations of a tag that closed itself end once the tokenizer reads on.
    void closeSelfClosed()
    {
        if (closeSelfClosed_) {
            closeSelfClosed_ = false;
            namespaces_.close();
        }
    }

    Cursor in_;
    Attributes attributes_;
    Namespaces namespaces_;
    bool closeSelfClosed_ = false;  // the last tag closed itself: its declarations end at the next
    TextSink* sink_ = nullptr;
    Token token_;
    WholeTags wholeTags_;
    Name tagName_;  // the name of the tag in hand, which token_ shows
    Unfinished unfinished_ = Unfinished::none;
};

}  // namespace xml
