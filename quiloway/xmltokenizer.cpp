#include "xmltokenizer.h"

#include "xmlreference.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t maxReference = 32;  // longest entity name or character reference read

// Classes of bytes the scans stop at. Every scan stops at '<', the byte after
// each block, so the scans within a block need no bound check.
enum : std::uint8_t { nameEnd = 1, space = 2, textEnd = 4, colonByte = 8 };

constexpr std::array<std::uint8_t, 256> byteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (const unsigned char c : std::string_view(">/=<\"' \t\r\n"))
        classes[c] |= nameEnd;
    for (const unsigned char c : std::string_view(" \t\r\n"))
        classes[c] |= space;
    classes['<'] |= textEnd;
    classes['&'] |= textEnd;
    classes[':'] |= colonByte;
    return classes;
}();

std::uint8_t classOf(char c) { return byteClasses[static_cast<unsigned char>(c)]; }

bool isNameEnd(int c) { return c < 0 || (classOf(static_cast<char>(c)) & nameEnd) != 0; }

// The first byte from `from` on whose class is one of `classes`.
const char* scanTo(const char* from, std::uint8_t classes)
{
    while ((classOf(*from) & classes) == 0)
        ++from;
    return from;
}

}  // namespace

XmlTokenizer::XmlTokenizer(BlockReader& reader, std::vector<std::string_view> attributeNames)
    : reader_(reader), attributeNames_(std::move(attributeNames)), values_(attributeNames_.size())
{
    reference_.reserve(maxReference + 2);
}

// ---- text

bool XmlTokenizer::skipText()
{
    for (;;) {
        const char* q = p_;
        for (int i = 0; i < 64 && *q != '<'; ++i)
            ++q;  // the byte after the block is '<'
        if (*q != '<')
            q = static_cast<const char*>(std::memchr(q, '<', static_cast<std::size_t>(end_ - q) + 1));
        p_ = q;
        if (p_ != end_)
            return true;
        if (!refill())
            return false;
    }
}

bool XmlTokenizer::readText()
{
    for (;;) {
        const char c = *p_;
        if (c == '<') {
            if (p_ != end_)
                return true;
            if (!refill())
                return false;
        } else if (c == '&') {
            ++p_;
            reference_.clear();
            reference(reference_);
            for (const char r : reference_)
                sink_->add(r);
        } else {
            const char* q = scanTo(p_, textEnd);
            sink_->add(std::string_view(p_, static_cast<std::size_t>(q - p_)));
            p_ = q;
        }
    }
}

// After a '&': appends what the reference stands for, or, for one that is not
// defined or not closed by ';', the text as written.
void XmlTokenizer::reference(std::string& out)
{
    std::array<char, maxReference> name{};
    std::size_t size = 0;
    for (;;) {
        const int c = peek();
        if (c == ';' && size > 0) {
            ++p_;
            const std::string_view written(name.data(), size);
            if (!decodeReference(written, out)) {
                out += '&';
                out += written;
                out += ';';
            }
            return;
        }
        if (isNameEnd(c) || c == ';' || c == '&' || size == maxReference)
            break;
        name[size++] = static_cast<char>(c);
        ++p_;
    }
    out += '&';
    out.append(name.data(), size);
}

// ---- markup

Token XmlTokenizer::next()
{
    if (!blockStart_ && !refill())
        return Token{};
    for (;;) {
        if (!(sink_ ? readText() : skipText()))
            return Token{};
        token_.at = p_;
        rawStart_.clear();
        ++p_;
        Token token;
        if (quickTag(token))
            return token;
        bool done = false;
        switch (peek()) {
        case '/':
            ++p_;
            done = endTag(token);
            break;
        case '!':
            ++p_;
            done = peek() == '[' ? cdata() : skipComment();
            if (done)
                continue;
            break;
        case '?':
            ++p_;
            done = skipInstruction();
            if (done)
                continue;
            break;
        case -1:
            unfinished_ = Unfinished::tag;
            break;
        default:
            done = startTag(token);
        }
        if (!done)
            return Token{};
        return token;
    }
}

// The common tags "<name>", "<name/>" and "</name>" when they lie whole in
// the block; false, having read nothing, for any other, and for comments,
// CDATA sections, declarations and processing instructions.
bool XmlTokenizer::quickTag(Token& token)
{
    if (*p_ == '!' || *p_ == '?')
        return false;
    const bool end = *p_ == '/';
    const char* start = end ? p_ + 1 : p_;
    const char* local = start;
    const char* q = start;
    for (;;) {
        q = scanTo(q, nameEnd | colonByte);
        if (*q != ':')
            break;
        local = ++q;
    }
    const auto size = static_cast<std::size_t>(q - local);
    if (q == start || size > maxName)
        return false;
    bool selfClosing = false;
    if (*q == '/' && !end && q[1] == '>') {
        selfClosing = true;
        ++q;
    } else if (*q != '>') {
        return false;
    }
    if (!end)
        for (auto& value : values_)
            value.present = false;
    // The name stays in the block until the next call.
    token = Token{end ? TokenKind::endTag : TokenKind::startTag, std::string_view(local, size), selfClosing};
    p_ = q + 1;
    return true;
}

bool XmlTokenizer::readName(std::array<char, maxName>& name, std::size_t& size, bool& colon)
{
    size = 0;
    colon = false;
    bool tooLong = false;
    bool any = false;
    while (more()) {
        const char* q = scanTo(p_, nameEnd | colonByte);
        const auto run = static_cast<std::size_t>(q - p_);
        any = any || run > 0;
        if (size + run <= maxName) {
            for (std::size_t i = 0; i < run; ++i)
                name[size++] = p_[i];
        } else {
            tooLong = true;
        }
        p_ = q;
        if (q == end_)
            continue;
        if (*q != ':')
            break;
        ++p_;
        any = true;
        colon = true;
        size = 0;
        tooLong = false;
    }
    if (tooLong)
        size = 0;
    return any;
}

void XmlTokenizer::skipSpace()
{
    while (more()) {
        while (classOf(*p_) & space)
            ++p_;
        if (p_ != end_)
            return;
    }
}

bool XmlTokenizer::startTag(Token& token)
{
    bool colon = false;
    readName(name_, nameSize_, colon);
    token = Token{TokenKind::startTag, std::string_view(name_.data(), nameSize_), false};
    for (auto& value : values_)
        value.present = false;
    for (;;) {
        skipSpace();
        const int c = peek();
        if (c < 0) {
            unfinished_ = Unfinished::tag;
            return false;
        }
        if (c == '<')  // not well-formed: the tag ends where the next one begins
            return true;
        ++p_;
        if (c == '>')
            return true;
        if (c == '/') {
            if (peek() == '>') {
                ++p_;
                token.selfClosing = true;
                return true;
            }
            continue;
        }
        --p_;
        attribute();
    }
}

// One attribute of a start tag: its name, '=' and its quoted value, each of
// them taken as far as it goes when the markup is not well-formed.
void XmlTokenizer::attribute()
{
    std::array<char, maxName> name{};
    std::size_t size = 0;
    bool colon = false;
    if (!readName(name, size, colon)) {
        ++p_;  // a stray quote or '='
        return;
    }
    skipSpace();
    if (peek() != '=')
        return;
    ++p_;
    skipSpace();
    const int quote = peek();
    if (quote != '"' && quote != '\'')
        return;
    ++p_;
    AttributeValue* value = nullptr;
    const std::string_view attributeName(name.data(), size);
    for (std::size_t i = 0; i < attributeNames_.size(); ++i)
        if (!colon && sameName(attributeName, attributeNames_[i]))
            value = &values_[i];
    if (!value) {
        skipQuoted(quote, true);
        return;
    }
    value->present = true;
    value->closed = false;
    value->size = 0;
    value->moreText = false;
    bool cr = false;
    const auto keep = [value](char c, bool literal) {
        if (literal && isXmlSpace(c))
            c = ' ';
        if (value->size == 0 && isXmlSpace(c))
            return;
        if (value->size < AttributeValue::maxValue)
            value->bytes[value->size++] = c;
        else if (!isXmlSpace(c))
            value->moreText = true;
    };
    for (;;) {
        // Runs of plain bytes straight from the block.
        const char* q = p_;
        while (*q != quote && *q != '<' && *q != '&' && !isXmlSpace(*q))
            ++q;
        if (p_ != q)
            cr = false;
        for (; p_ != q; ++p_)
            keep(*p_, false);
        const int c = peek();
        if (c < 0 || c == '<')
            return;
        ++p_;
        if (c == quote) {
            value->closed = true;
            return;
        }
        if (c == '&') {
            reference_.clear();
            reference(reference_);
            for (const char r : reference_)
                keep(r, false);
        } else if (!(c == '\n' && cr)) {  // a CR LF is one line end
            keep(static_cast<char>(c), true);
        }
        cr = c == '\r';
    }
}

// Up to and past the closing quote; within a tag, a '<' ends the value unclosed.
bool XmlTokenizer::skipQuoted(int quote, bool inTag)
{
    while (inTag && more()) {
        const char* q = p_;
        while (*q != quote && *q != '<')
            ++q;
        p_ = q;
        if (q == end_)
            continue;
        if (*q == '<')
            return false;
        ++p_;
        return true;
    }
    for (int c = peek(); c >= 0 && !(inTag && c == '<'); c = peek()) {
        ++p_;
        if (c == quote)
            return true;
    }
    return false;
}

bool XmlTokenizer::endTag(Token& token)
{
    bool colon = false;
    readName(name_, nameSize_, colon);
    token = Token{TokenKind::endTag, std::string_view(name_.data(), nameSize_), false};
    for (int c = peek(); c != '<'; c = peek()) {
        if (c < 0) {
            unfinished_ = Unfinished::tag;
            return false;
        }
        ++p_;
        if (c == '>')
            break;
    }
    return true;
}
