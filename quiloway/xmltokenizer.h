// Cuts XML markup into the tokens a reader of elements needs: start tags
// (local name, the values of chosen attributes, self-closing or not), end tags
// and the end of the input. Text between them is skipped, or, while a sink is
// set, decoded into it: the predefined entities and character references as
// UTF-8, CDATA sections as they stand, markup left out. Comments, processing
// instructions and DOCTYPE declarations are skipped whole. It knows nothing of
// GPX. Only the tag in hand is kept, cut to bounded sizes, so memory stays flat
// however long a line, a text or a tag is. Markup that is not well-formed is
// read on as best it can be; it never makes the tokenizer read past its input.
// Plain elements and end tags that lie whole in a block may also be read
// without a token each (quickElement, quickEndTag), with the same result.
#pragma once

#include "blockreader.h"
#include "fieldtext.h"
#include "xmlbytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

enum class TokenKind { startTag, endTag, end };

// Short names compared in line: a library call per tag costs more than the compare.
inline bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// A name against a literal, compared as a few words of known size.
template <std::size_t N>
bool isName(std::string_view name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

struct Token {
    TokenKind kind = TokenKind::end;
    std::string_view name;  // the local name, after any prefix; empty when longer than maxName; valid until next()
    bool selfClosing = false;
};

// A chosen attribute of the last start tag, decoded, with literal white space
// as ' '. The value is kept from its first byte that is not white space on,
// for at most maxValue bytes; a plain value of a tag that lay whole in the
// block is left there, whole, until the tokenizer reads on.
struct AttributeValue {
    static constexpr std::size_t maxValue = 64;  // room for a sign and 13 characters of up to 4 bytes
    bool present = false;
    bool closed = false;  // its closing quote was found
    std::array<char, maxValue> bytes{};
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
};

// Where the input ended before a construct was complete.
enum class Unfinished { none, tag, comment, cdata, instruction, doctype };

class XmlTokenizer {
public:
    static constexpr std::size_t maxName = 16;

    XmlTokenizer(BlockReader& reader, std::vector<std::string_view> attributeNames);
    // Not copied: its keys point into its own values.
    XmlTokenizer(const XmlTokenizer&) = delete;
    XmlTokenizer& operator=(const XmlTokenizer&) = delete;

    // The next tag, or the end of the input; valid until the next call.
    const Token& next();
    // The next element, text before it skipped, when it lies whole in the
    // block as "<name>text</name>" or "<name/>", without attributes and with
    // no markup in its text: choose(name), given its local name, returns the
    // sink for its text, or nullptr to skip it, and the element is read past
    // its end tag. One that is skipped may also have attributes and elements
    // inside it (see skipElement). False for anything else, having read
    // nothing but the text before it, which next() then reads; choose may
    // have been called then, so it must change nothing: the sink is opened
    // only once the element is read. Only while no sink is set; the common
    // children of a waypoint take no token each this way.
    template <class Choose>
    bool quickElement(Choose&& choose);
    // The next tag, text before it skipped, when it is an end tag that lies
    // whole in the block; false, having read nothing, for any other. Only
    // while no sink is set.
    bool quickEndTag()
    {
        if (!p_)
            return false;
        const char* tag = xmlbytes::findTagStart(p_, end_);
        if (tag == end_ || tag[1] != '/')
            return false;
        const char* after = xmlbytes::endTagEnd(tag + 2, {});
        if (after[-1] != '>')
            return false;
        token_.at = tag;
        p_ = after;
        return true;
    }
    // The next tag, text before it skipped, when it is a start tag that lies
    // whole in the block as "<name a=\"v\" b=\"v\">": name as given, without
    // a prefix, then each chosen attribute once and in their order, with a
    // plain value, and no other attribute. Read as next() reads it, the
    // values left in the block; false for any other, having read nothing but
    // the text before it and changed nothing that next() does not set again.
    // Only while no sink is set; the common start tag of a waypoint takes no
    // token this way.
    bool quickStartTag(const xmlbytes::ShortText& name);
    // Text from here on goes to sink, until it is set to nullptr.
    void setSink(FieldText* sink) { sink_ = sink; }
    // The values of the chosen attributes of the last start tag next() gave, in their order.
    const std::vector<AttributeValue>& attributes() const { return values_; }
    // The last tag as written, each run of white space as one space, cut to maxRaw bytes.
    static constexpr std::size_t maxRaw = 84;
    std::string rawTag() const;

    // The line on which the last tag began.
    std::size_t tokenLine();
    // Remembers the line of the last tag for pinnedLine().
    void pin() { pinned_ = token_; }
    std::size_t pinnedLine();

    Unfinished unfinished() const { return unfinished_; }
    std::size_t unfinishedLine() { return tokenLine(); }

private:
    struct Mark {
        const char* at = nullptr;  // in the current block, or nullptr once line is known
        std::size_t line = 1;
    };

    bool refill();
    bool more() { return p_ != end_ || refill(); }
    int peek() { return more() ? static_cast<unsigned char>(*p_) : -1; }
    int get() { return more() ? static_cast<unsigned char>(*p_++) : -1; }
    std::size_t lineAt(const char* at);
    std::size_t lineOf(Mark& mark);

    bool skipText();
    bool readText();  // up to the next '<', into sink_
    void reference(std::string& out);
    bool quickTag(Token& token);
    bool startTag(Token& token);
    bool attributes(Token& token);
    bool quickAttributes(const char* q, std::string_view name, Token& token);
    bool skipElement(const char* tag, const char* nameEnd);
    bool endTag(Token& token);
    bool readName(std::array<char, maxName>& name, std::size_t& size, bool& colon);
    void attribute();
    void skipSpace();
    bool skipComment();
    bool cdata();
    bool skipInstruction();
    bool skipDeclaration();
    bool skipQuoted(int quote, bool inTag);
    bool match(std::string_view text);

    BlockReader& reader_;
    // A chosen attribute's name and '=', and where its value goes, in values_.
    struct Key {
        xmlbytes::ShortText written;
        AttributeValue* value = nullptr;
    };

    std::vector<std::string_view> attributeNames_;
    std::vector<Key> keys_;
    std::vector<AttributeValue> values_;
    FieldText* sink_ = nullptr;
    std::string reference_;
    std::string rawStart_;  // the start of a tag that began in an earlier block

    const char* blockStart_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::size_t blockLine_ = 1;      // the line of the block's first byte
    const char* counted_ = nullptr;  // lines are counted up to here
    std::size_t countedLine_ = 1;
    bool blockHasCR_ = false;
    bool afterCR_ = false;  // the byte before the block is a CR
    bool ended_ = false;
    Token current_;
    Mark token_;
    Mark pinned_;
    Unfinished unfinished_ = Unfinished::none;

    std::array<char, maxName> name_{};
    std::size_t nameSize_ = 0;
};

template <class Choose>
bool XmlTokenizer::quickElement(Choose&& choose)
{
    using namespace xmlbytes;
    if (!p_)
        return false;
    // The text before the tag is skipped, as next() would, so that the call
    // that reads the tag when this one does not finds it at once.
    const char* tag = p_ = findTagStart(p_, end_);
    if (tag == end_)
        return false;
    TagName name{tag + 1, shortNameEnd(tag + 1)};
    // Other markup, or an element name that begins with a byte no name begins with.
    if (name.end == name.local)
        return false;
    // A short name directly followed by '>', the common case, needs no more
    // checks. Any other is read again whole: it may have a prefix, be longer,
    // or go on past a byte below 'A' ("ele2", "ele+").
    if (*name.end != '>') {
        name = tagName(tag + 1);
        // A name cut by the end of the block is not the element's: choose must not see it.
        if (name.end == end_ || static_cast<std::size_t>(name.end - name.local) > maxName)
            return false;
    }
    const std::string_view local(name.local, static_cast<std::size_t>(name.end - name.local));
    if (*name.end == '/' && name.end[1] == '>') {
        if (FieldText* sink = choose(local))
            sink->open();
        token_.at = tag;
        p_ = name.end + 2;
        return true;
    }
    FieldText* sink = choose(local);
    // An element with attributes or elements inside is taken whole only when skipped.
    if (*name.end != '>') [[unlikely]]
        return !sink && skipElement(tag, name.end);
    const char* text = name.end + 1;
    // Plain text, the common case, is found by the scan that takes it.
    const char* close = sink ? plainRunEnd(text) : text;  // the end tag
    const bool plain = *close == '<';
    if (!plain)
        close = findTagStart(close, end_);
    if (close == end_)
        return false;
    if (close[1] != '/') [[unlikely]]
        return !sink && skipElement(tag, name.end);
    const char* after = endTagEnd(close + 2, std::string_view(tag + 1, name.end));
    if (after[-1] != '>')
        return false;
    if (sink)
        sink->open();
    if (sink && text < close) {
        if (plain) {
            sink->add(std::string_view(text, close), true);
        } else {
            sink_ = sink;
            p_ = text;
            readText();
            sink_ = nullptr;
        }
    }
    token_.at = close;
    p_ = after;
    return true;
}

inline bool XmlTokenizer::quickStartTag(const xmlbytes::ShortText& name)
{
    using namespace xmlbytes;
    if (!p_ || sink_)
        return false;
    const char* tag = p_ = findTagStart(p_, end_);
    if (tag == end_ || !name.at(tag + 1))
        return false;
    // Where each value begins and ends, kept here until the tag is known to be whole.
    constexpr std::size_t maxKeys = 4;
    std::array<const char*, 2 * maxKeys> found;
    const Key* const keys = keys_.data();
    const std::size_t count = keys_.size();
    if (count > maxKeys)
        return false;
    const char* q = tag + 1 + name.size;
    for (std::size_t i = 0; i < count; ++i) {
        if ((classOf(*q) & space) == 0)
            return false;
        q = skipSpaces(q + 1);
        if (!keys[i].written.at(q))
            return false;
        q += keys[i].written.size;
        const char* end = plainValueEnd(q);
        if (!end)
            return false;
        found[2 * i] = q + 1;
        found[2 * i + 1] = end;
        q = end + 1;
    }
    if (*q != '>')
        return false;
    for (std::size_t i = 0; i < count; ++i)
        keys[i].value->setPlain(found[2 * i], found[2 * i + 1]);
    token_.at = tag;
    p_ = q + 1;
    return true;
}
