// The parts of XML markup an XmlTokenizer skips whole, and CDATA sections.
#include "xmltokenizer.h"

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
