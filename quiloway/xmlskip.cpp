// The parts of XML markup an XmlTokenizer skips whole, and CDATA sections.
#include "xmltokenizer.h"

using namespace xmlbytes;

namespace {

// Past the attributes of a start tag from `from`, the byte after its name,
// written as name, '=' and a quoted value without '<', white space between
// them: the byte after the tag, and whether it closes itself. Nothing read
// past `from` counts then but where the tag ends, as for a tag read token by
// token. nullptr for any other layout.
const char* skipAttributes(const char* from, bool& selfClosing)
{
    const char* q = from;
    for (;;) {
        q = skipSpaces(q);
        selfClosing = *q == '/' && q[1] == '>';
        if (*q == '>' || selfClosing)
            return q + (selfClosing ? 2 : 1);
        const char* name = q;
        q = tagName(q).end;
        if (q == name)
            return nullptr;
        q = skipSpaces(q);
        if (*q++ != '=')
            return nullptr;
        q = skipSpaces(q);
        const char quote = *q++;
        if (quote != '"' && quote != '\'')
            return nullptr;
        while (*q != quote && *q != '<')
            ++q;
        if (*q++ != quote)
            return nullptr;
    }
}

}  // namespace

// An element none of whose text is wanted, from its start tag at `tag`, whose
// name ends at nameEnd, up to and past its end tag, elements inside it
// counted, when it lies whole in the block and holds only tags written as
// skipAttributes() takes them and end tags; false, having read nothing, for
// any other.
bool XmlTokenizer::skipElement(const char* tag, const char* nameEnd)
{
    bool selfClosing = false;
    const char* q = skipAttributes(nameEnd, selfClosing);
    std::size_t depth = selfClosing ? 0 : 1;
    const char* last = tag;  // the last tag begun
    while (q && depth > 0) {
        last = findTagStart(q, end_);
        if (last == end_ || last[1] == '!' || last[1] == '?')
            return false;
        if (last[1] == '/') {
            q = endTagEnd(last + 2, {});
            if (q[-1] != '>')
                return false;
            --depth;
        } else {
            const char* name = tagName(last + 1).end;
            if (name == last + 1)
                return false;
            q = skipAttributes(name, selfClosing);
            depth += selfClosing ? 0 : 1;
        }
    }
    if (!q)
        return false;
    token_.at = last;
    p_ = q;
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
