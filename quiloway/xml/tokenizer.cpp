/*
 * Splits the input into start and end tags, one for each call of next(), and passes the text
 * between them to the sink if one is set. The byte after '<' decides between a tag and other
 * markup; startTag() reads the name, then calls attribute() until the tag ends. The token and its
 * name live in members used again for the next tag, so they are to be used before the following
 * call. Input that ends inside a construct gives a default token and sets unfinished_.
 */
#include "tokenizer.h"

#include "bytecopy.h"
#include "reference.h"
#include "text.h"

#include <algorithm>
#include <cstring>

namespace xml {

Tokenizer::Tokenizer(BlockReader& reader, std::vector<std::string_view> attributeNames, std::size_t wholeTagAttributes)
    : in_(reader), attributes_(std::move(attributeNames), wholeTagAttributes)
{
}

const Token& Tokenizer::next()
{
    Token& token = token_;
    closeSelfClosed();
    // The text functions read the byte in hand at once, so the first block must be taken before
    // them.
    if (!in_.started() && !in_.refill())
        return token = Token{};
    for (;;) {
        if (!(sink_ ? readText(in_, *sink_) : skipText(in_)))
            return token = Token{};
        // Marked before the '<' is passed, so that the tag's line and raw text begin with it.
        in_.markTag(in_.at());
        in_.advance();
        bool done = false;
        Unfinished markup = Unfinished::none;
        switch (in_.peek()) {
        case '/':
            in_.advance();
            done = endTag(token);
            namespaces_.close();
            break;
        case '!':
            in_.advance();
            markup = in_.peek() == '[' ? readCdata(in_, sink_) : skipComment(in_);
            // Complete markup gives no token, so text on both sides of a comment reaches the same
            // sink within one call.
            if (markup == Unfinished::none)
                continue;
            unfinished_ = markup;
            break;
        case '?':
            in_.advance();
            markup = skipInstruction(in_);
            if (markup == Unfinished::none)
                continue;
            unfinished_ = markup;
            break;
        case -1:
            unfinished_ = Unfinished::tag;
            break;
        default:
            done = startTag(token);
        }
        // startTag() may have filled the token with a name before the input ran out.
        if (!done)
            token = Token{};
        return token;
    }
}

// A name, its local part kept; false when there is none at all.
bool Tokenizer::readName(Name& name)
{
    name.size = 0;
    name.prefixed = false;
    name.prefixSize = 0;
    bool tooLong = false;
    bool any = false;
    while (in_.more()) {
        const char* from = in_.at();
        const char* stop = scanTo(from, nameEnd | colon);
        const auto run = static_cast<std::size_t>(stop - from);
        any = any || run > 0;
        if (name.size + run <= maxNameKept) {
            std::copy(from, stop, name.bytes.data() + name.size);
            name.size += run;
        } else {
            tooLong = true;
        }
        in_.moveTo(stop);
        if (stop == in_.blockEnd())
            continue;
        if (*stop != ':')
            break;
        // Each colon moves what was read so far to the prefix and starts the local part again, so
        // a:b:c ends with prefix b and local part c.
        in_.advance();
        any = true;
        name.prefixed = true;
        name.prefixKept = !tooLong;
        std::copy_n(name.bytes.data(), name.size, name.prefix.data());
        name.prefixSize = tooLong ? 0 : name.size;
        name.size = 0;
        tooLong = false;
    }
    // A local part that is too long is kept as empty, not cut, so that it cannot be taken for a
    // shorter name.
    if (tooLong)
        name.size = 0;
    return any;
}

// A tag WholeTags read, as the tag in hand, with the values next() would give.
const Token& Tokenizer::takeWholeTag(const WholeTags::Tag& tag)
{
    tagName_.prefixed = tag.prefixed;
    tagName_.prefixKept = tag.prefix.size() <= maxNameKept;
    tagName_.prefixSize = tagName_.prefixKept ? tag.prefix.size() : 0;
    std::copy_n(tag.prefix.data(), tagName_.prefixSize, tagName_.prefix.data());
    // Copied without a length test, so a local name from WholeTags must fit in maxNameKept bytes.
    tagName_.size = tag.local.size();
    std::copy_n(tag.local.data(), tag.local.size(), tagName_.bytes.data());
    token_ = Token{tag.end ? TokenKind::endTag : TokenKind::startTag, tagName_.text(), tag.selfClosing};
    if (!tag.end) {
        attributes_.clear();
        for (std::size_t i = tag.firstValue; i < tag.firstValue + tag.values; ++i) {
            const WholeTags::Value& value = wholeTags_.value(i);
            attributes_.values()[value.chosen].setWritten(value.from, value.to);
        }
    }
    return token_;
}

// A start tag after its '<'.
bool Tokenizer::startTag(Token& token)
{
    readName(tagName_);
    token = Token{TokenKind::startTag, tagName_.text(), false};
    attributes_.clear();
    // Done before the attributes are read, so that declarations among them belong to this element.
    namespaces_.open();
    for (;;) {
        in_.skipSpaces();
        const int c = in_.peek();
        if (c < 0) {
            unfinished_ = Unfinished::tag;
            return false;
        }
        if (c == '<')  // not well-formed: the tag ends where the next one begins
            return true;
        if (c != '>' && c != '/') {
            attribute();
            continue;
        }
        in_.advance();
        if (c == '>')
            return true;
        // A '/' without '>' after it is passed over and the tag goes on.
        if (in_.peek() == '>') {
            in_.advance();
            token.selfClosing = true;
            // The scope stays open for now, so that the element's own declarations still hold
            // while the caller looks at the token.
            closeSelfClosed_ = true;
            return true;
        }
    }
}

// One attribute of a start tag: its name, '=' and its quoted value, each of
// them taken as far as it goes when the markup is not well-formed.
void Tokenizer::attribute()
{
    Name name;
    // Unless a byte is passed here, startTag() would call again on the same one for ever.
    if (!readName(name)) {
        in_.advance();  // a stray quote or '='
        return;
    }
    in_.skipSpaces();
    if (in_.peek() != '=')
        return;
    in_.advance();
    in_.skipSpaces();
    const int quote = in_.peek();
    // An unquoted value is not read as one: in a=b the b becomes the name of the next attribute.
    if (quote != '"' && quote != '\'')
        return;
    in_.advance();
    if (isDeclaration(name)) {
        AttributeValue uri;
        readValue(uri, quote);
        // A cut URI could equal the wrong namespace, so unkeptUri takes its place.
        namespaces_.declare(name.prefixed ? name.text() : "", uri.moreText ? Namespaces::unkeptUri : uri.text());
        return;
    }
    AttributeValue* value = name.prefixed ? nullptr : attributes_.find(name.text());
    if (!value) {
        skipQuoted(in_, quote, true);
        return;
    }
    readValue(*value, quote);
}

// xmlns="uri" or xmlns:prefix="uri", a prefix that is kept.
bool Tokenizer::isDeclaration(const Name& name) const
{
    constexpr std::string_view xmlns = "xmlns";
    if (!name.prefixed)
        return name.text() == xmlns;
    return name.prefixKept && name.prefixText() == xmlns && name.size > 0;
}

// A chosen attribute's value after its opening quote.
void Tokenizer::readValue(AttributeValue& value, int quote)
{
    value.start();
    // A plain value, the common case, whole.
    if (const char* stop = scanTo(in_.at(), notPlainValue); *stop == quote && stop != in_.at()) {
        // Here the closing quote lies in this block. An empty value fails the test above and takes
        // the loop below.
        const auto size = static_cast<std::size_t>(stop - in_.at());
        value.size = std::min(size, AttributeValue::maxKept);
        copyBytes(value.bytes.data(), in_.at(), value.size);
        value.moreText = size > value.size;
        value.plain = true;
        value.closed = true;
        in_.moveTo(stop + 1);
        return;
    }
    // Literal white space becomes a space, while &#10; after other text stays a line feed. Leading
    // white space is dropped in both cases, and white space past maxKept does not count as lost
    // text.
    const auto keep = [&value](char c, bool literal) {
        if (literal && isSpace(c))
            c = ' ';
        if (value.size == 0 && isSpace(c))
            return;
        if (value.size < AttributeValue::maxKept)
            value.bytes[value.size++] = c;
        else if (!isSpace(c))
            value.moreText = true;
    };
    bool cr = false;
    for (;;) {
        // Runs of bytes other than white space straight from the block.
        const char* from = in_.at();
        const char* stop = scanTo(from, valueBreak);
        if (from != stop) {
            cr = false;
            const auto run = static_cast<std::size_t>(stop - from);
            const std::size_t n = std::min(run, AttributeValue::maxKept - value.size);
            std::memcpy(value.bytes.data() + value.size, from, n);
            value.size += n;
            value.moreText = value.moreText || run > n;
            in_.moveTo(stop);
        }
        const int c = in_.peek();
        // Returns without setting closed; a '<' stays in hand, where startTag() ends the tag.
        if (c < 0 || c == '<')
            return;
        in_.advance();
        if (c == quote) {
            value.closed = true;
            return;
        }
        if (c == '&') {
            const ReferenceText reference = readReference(in_);
            for (const char r : reference.text())
                keep(r, false);
        } else if (!(c == '\n' && cr)) {  // a CR LF is one line end
            keep(static_cast<char>(c), true);
        }
        cr = c == '\r';
    }
}

// An end tag after its "</".
bool Tokenizer::endTag(Token& token)
{
    readName(tagName_);
    token = Token{TokenKind::endTag, tagName_.text(), false};
    // Anything after the name is ignored up to '>'. A '<' ends the tag too and stays in hand for
    // the next one.
    for (int c = in_.peek(); c != '<'; c = in_.peek()) {
        if (c < 0) {
            unfinished_ = Unfinished::tag;
            return false;
        }
        in_.advance();
        if (c == '>')
            break;
    }
    return true;
}

}  // namespace xml
