#include "xmltokenizer.h"

#include "utf8.h"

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
    classes[static_cast<unsigned char>(0x3A)] |= colonByte;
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

// Line feeds in [from, to), counted in runs the compiler turns into vector code.
std::size_t countLineFeeds(const char* from, const char* to)
{
    std::size_t n = 0;
    for (; to - from >= 128; from += 128) {
        std::uint8_t run = 0;
        for (int i = 0; i < 128; ++i)
            run += from[i] == '\n';
        n += run;
    }
    for (; from != to; ++from)
        n += *from == '\n';
    return n;
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The bytes an entity or character reference stands for ("amp", "#233",
// "#xE9"); false for one that is not defined or not a character.
bool decodeReference(std::string_view name, std::string& out)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{
        {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}}};
    for (const auto& [entity, c] : entities)
        if (name == entity) {
            out += c;
            return true;
        }
    if (!name.starts_with('#') || name.size() < 2)
        return false;
    name.remove_prefix(1);
    const bool hex = name.front() == 'x';
    if (hex)
        name.remove_prefix(1);
    if (name.empty())
        return false;
    char32_t c = 0;
    for (const char d : name) {
        int v = -1;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        if (v < 0)
            return false;
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        if (c > 0x10FFFF)
            return false;
    }
    if (!isXmlChar(c))
        return false;
    std::array<char, 4> bytes{};
    out.append(bytes.data(), encodeUtf8(c, bytes.data()));
    return true;
}

}  // namespace

XmlTokenizer::XmlTokenizer(BlockReader& reader, std::vector<std::string_view> attributeNames)
    : reader_(reader), attributeNames_(std::move(attributeNames)), values_(attributeNames_.size())
{
    reference_.reserve(maxReference + 2);
}

// ---- blocks and lines

bool XmlTokenizer::refill()
{
    if (ended_)
        return false;
    if (blockStart_) {
        // Lines of what is still wanted from this block, then of the whole block.
        lineOf(pinned_);
        if (token_.at) {
            rawStart_.assign(token_.at, std::min<std::size_t>(static_cast<std::size_t>(end_ - token_.at), maxRaw));
            lineOf(token_);
        } else if (rawStart_.size() < maxRaw) {
            rawStart_.append(blockStart_, std::min<std::size_t>(static_cast<std::size_t>(end_ - blockStart_),
                                                                 maxRaw - rawStart_.size()));
        }
        blockLine_ = lineAt(end_);
        afterCR_ = end_[-1] == '\r';
    }
    std::string_view block;
    if (!reader_.next(block)) {
        ended_ = true;
        return false;
    }
    blockStart_ = p_ = block.data();
    end_ = block.data() + block.size();
    counted_ = blockStart_;
    countedLine_ = blockLine_;
    blockHasCR_ = std::memchr(blockStart_, '\r', block.size()) != nullptr || (afterCR_ && *blockStart_ == '\n');
    return true;
}

std::size_t XmlTokenizer::lineAt(const char* at)
{
    if (at < counted_) {
        counted_ = blockStart_;
        countedLine_ = blockLine_;
    }
    if (!blockHasCR_) {
        countedLine_ += countLineFeeds(counted_, at);
    } else {
        // A CR ends a line, and so does a LF that does not follow a CR.
        bool cr = counted_ == blockStart_ ? afterCR_ : counted_[-1] == '\r';
        for (const char* q = counted_; q != at; ++q) {
            countedLine_ += *q == '\r' || (*q == '\n' && !cr);
            cr = *q == '\r';
        }
    }
    counted_ = at;
    return countedLine_;
}

std::size_t XmlTokenizer::lineOf(Mark& mark)
{
    if (mark.at) {
        mark.line = lineAt(mark.at);
        mark.at = nullptr;
    }
    return mark.line;
}

std::size_t XmlTokenizer::tokenLine()
{
    Mark copy = token_;
    return lineOf(copy);
}

void XmlTokenizer::pin() { pinned_ = token_; }

std::size_t XmlTokenizer::pinnedLine() { return lineOf(pinned_); }

std::string XmlTokenizer::rawTag() const
{
    std::string written = token_.at ? std::string(token_.at, p_) : rawStart_ + std::string(blockStart_, p_);
    std::string raw;
    for (const char c : written) {
        if (raw.size() == maxRaw)
            break;
        if (!isXmlSpace(c))
            raw += c;
        else if (!raw.ends_with(' '))
            raw += ' ';
    }
    if (raw.ends_with(' '))
        raw.pop_back();
    return raw;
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

// Matches the text that follows, byte by byte; false at the first that differs.
bool XmlTokenizer::match(std::string_view text)
{
    for (const char c : text) {
        if (peek() != static_cast<unsigned char>(c))
            return false;
        ++p_;
    }
    return true;
}

// After "<!": a comment "<!-- ... -->", or, when it is not one, a declaration.
bool XmlTokenizer::skipComment()
{
    if (!match("--"))
        return skipDeclaration();
    int dashes = 0;
    for (int c = get(); c >= 0; c = get()) {
        if (c == '>' && dashes >= 2)
            return true;
        dashes = c == '-' ? dashes + 1 : 0;
    }
    unfinished_ = Unfinished::comment;
    return false;
}

// After "<!": a CDATA section "<![CDATA[ ... ]]>", its text for the sink, or,
// when it is not one, a declaration.
bool XmlTokenizer::cdata()
{
    if (!match("[CDATA["))
        return skipDeclaration();
    int brackets = 0;
    for (int c = get(); c >= 0; c = get()) {
        if (c == '>' && brackets >= 2)
            return true;
        if (c == ']') {
            if (++brackets <= 2)
                continue;
            brackets = 2;  // the oldest of three is text
        } else {
            if (sink_)
                for (int i = 0; i < brackets; ++i)
                    sink_->add(']');
            brackets = 0;
        }
        if (sink_)
            sink_->add(static_cast<char>(c));
    }
    unfinished_ = Unfinished::cdata;
    return false;
}

// After "<?": a processing instruction, up to "?>".
bool XmlTokenizer::skipInstruction()
{
    bool question = false;
    for (int c = get(); c >= 0; c = get()) {
        if (c == '>' && question)
            return true;
        question = c == '?';
    }
    unfinished_ = Unfinished::instruction;
    return false;
}

// After "<!": a declaration such as DOCTYPE, up to its '>', with the quoted
// strings, comments and processing instructions of an internal subset in
// '[' ... ']' skipped whole.
bool XmlTokenizer::skipDeclaration()
{
    bool subset = false;
    for (int c = get(); c >= 0; c = get()) {
        if (c == '"' || c == '\'') {
            if (!skipQuoted(c, false))
                break;
        } else if (c == '[' && !subset) {
            subset = true;
        } else if (c == ']' && subset) {
            subset = false;
        } else if (c == '>' && !subset) {
            return true;
        } else if (c == '<' && subset) {
            if (match("!--")) {
                int dashes = 0;
                for (c = get(); c >= 0 && !(c == '>' && dashes >= 2); c = get())
                    dashes = c == '-' ? dashes + 1 : 0;
            } else if (match("?")) {
                bool question = false;
                for (c = get(); c >= 0 && !(c == '>' && question); c = get())
                    question = c == '?';
            }
            if (c < 0)
                break;
        }
    }
    unfinished_ = Unfinished::doctype;
    return false;
}
