#include "xmltokenizer.h"

#include "bytecopy.h"
#include "xmlbytes.h"
#include "xmlreference.h"

#include <algorithm>
#include <cstring>

using namespace xmlbytes;

namespace {

constexpr std::size_t maxReference = 32;  // longest entity name or character reference read

}  // namespace

XmlTokenizer::XmlTokenizer(BlockReader& reader, std::vector<std::string_view> attributeNames)
    : reader_(reader), attributeNames_(std::move(attributeNames)), values_(attributeNames_.size())
{
    reference_.reserve(maxReference + 2);
    for (const std::string_view name : attributeNames_)
        keys_.push_back(Key{shortText(std::string(name) + '='), &values_[keys_.size()]});
}

// ---- text

inline bool XmlTokenizer::skipText()
{
    for (;;) {
        p_ = findTagStart(p_, end_);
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
            // A plain run, single spaces between its bytes, the common case.
            const char* q = plainRunEnd(p_);
            const bool plain = (classOf(*q) & textEnd) != 0;
            if (!plain)
                q = scanTo(q, textEnd);
            sink_->add(std::string_view(p_, static_cast<std::size_t>(q - p_)), plain);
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

const Token& XmlTokenizer::next()
{
    Token& token = current_;
    if (!blockStart_ && !refill())
        return token = Token{};
    for (;;) {
        if (!(sink_ ? readText() : skipText()))
            return token = Token{};
        token_.at = p_;
        rawStart_.clear();
        ++p_;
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
            token = Token{};
        return token;
    }
}

// The common tags "<name>", "<name/>" and "</name>" when they lie whole in
// the block, and start tags whose name does; false, having read nothing, for
// any other, and for comments, CDATA sections, declarations and processing
// instructions.
inline bool XmlTokenizer::quickTag(Token& token)
{
    if (*p_ == '!' || *p_ == '?')
        return false;
    const bool end = *p_ == '/';
    const char* start = end ? p_ + 1 : p_;
    const TagName tag = tagName(start);
    const char* local = tag.local;
    const char* q = tag.end;
    const auto size = static_cast<std::size_t>(q - local);
    if (q == start || q == end_)
        return false;
    if (!end && (classOf(*q) & space) != 0) {
        const std::string_view name(local, size <= maxName ? size : 0);
        if (quickAttributes(q, name, token))
            return true;
        // The name is copied, since reading the attributes may take the next block.
        nameSize_ = name.size();
        std::memcpy(name_.data(), local, nameSize_);
        p_ = q;
        return attributes(token);
    }
    if (size > maxName)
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

// The attributes of a start tag and its end when they lie whole in the block,
// each value plain and each name without a prefix; false for any other, the
// values taken so far to be read again.
bool XmlTokenizer::quickAttributes(const char* q, std::string_view name, Token& token)
{
    // Held here, as the byte stores below could change them as far as the compiler knows.
    const Key* const keys = keys_.data();
    const Key* const keysEnd = keys + keys_.size();
    for (const Key* key = keys; key != keysEnd; ++key)
        key->value->present = false;
    for (;;) {
        q = skipSpaces(q);
        if (*q == '>' || (*q == '/' && q[1] == '>')) {
            const bool selfClosing = *q == '/';
            token = Token{TokenKind::startTag, name, selfClosing};
            p_ = q + (selfClosing ? 2 : 1);
            return true;
        }
        // A chosen name and its '=', the common layout, compared a word at a time.
        AttributeValue* value = nullptr;
        const Key* key = keys;
        while (key != keysEnd && !key->written.at(q))
            ++key;
        if (key != keysEnd) {
            value = key->value;
            q += key->written.size;
        } else {
            const char* attributeName = q;
            q = scanName(q);
            if (q == attributeName || *q == ':')
                return false;
            const std::string_view written(attributeName, static_cast<std::size_t>(q - attributeName));
            for (const Key* key = keys; key != keysEnd; ++key)
                if (sameName(written, attributeNames_[static_cast<std::size_t>(key - keys)]))
                    value = key->value;
            q = skipSpaces(q);
            if (*q != '=')
                return false;
            ++q;
        }
        q = skipSpaces(q);
        const char* end = plainValueEnd(q);
        if (!end)
            return false;
        if (value)
            value->setPlain(q + 1, end);
        q = end + 1;
    }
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
    return attributes(token);
}

// The rest of a start tag after its name, which is in name_.
bool XmlTokenizer::attributes(Token& token)
{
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
    value->inBlock = nullptr;
    value->size = 0;
    value->moreText = false;
    value->plain = false;
    // A plain value, the common case, whole.
    if (const char* q = scanTo(p_, valueStop); *q == quote && q != p_) {
        const auto size = static_cast<std::size_t>(q - p_);
        value->size = std::min(size, AttributeValue::maxValue);
        copyBytes(value->bytes.data(), p_, value->size);
        value->moreText = size > value->size;
        value->plain = true;
        value->closed = true;
        p_ = q + 1;
        return;
    }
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
        // Runs of bytes other than white space straight from the block.
        const char* q = scanTo(p_, valueEnd);
        if (p_ != q) {
            cr = false;
            const auto run = static_cast<std::size_t>(q - p_);
            const std::size_t n = std::min(run, AttributeValue::maxValue - value->size);
            std::memcpy(value->bytes.data() + value->size, p_, n);
            value->size += n;
            value->moreText = value->moreText || run > n;
            p_ = q;
        }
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
