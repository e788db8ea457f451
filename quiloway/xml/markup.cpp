/*
 * Passes comments, CDATA sections, instructions and declarations through the cursor, so that a
 * construct may span blocks. What closes each one is tracked in a small count or flag, with no
 * looking ahead. skipComment() and readCdata() hand over to skipDeclaration() when their opening
 * text does not match, and input that runs out is reported as the construct being read.
 */
#include "markup.h"

namespace xml {

Unfinished skipComment(Cursor& in)
{
    // match() has already passed the bytes that agreed, so after <!-x the declaration is read from
    // x on.
    if (!in.match("--"))
        return skipDeclaration(in);
    int dashes = 0;
    for (int c = in.get(); c >= 0; c = in.get()) {
        if (c == '>' && dashes >= 2)
            return Unfinished::none;
        dashes = c == '-' ? dashes + 1 : 0;
    }
    return Unfinished::comment;
}

Unfinished readCdata(Cursor& in, TextSink* sink)
{
    if (!in.match("[CDATA["))
        return skipDeclaration(in);
    // The ']' bytes held back, which end the section when two are followed by '>'.
    int brackets = 0;
    for (int c = in.get(); c >= 0; c = in.get()) {
        if (c == '>' && brackets >= 2)
            return Unfinished::none;
        if (c == ']') {
            // For ]]]> the third bracket gives one ']' to the sink and two stay held, so the text
            // is a single bracket.
            if (++brackets <= 2)
                continue;
            brackets = 2;  // the oldest of three is text
        } else {
            if (sink)
                for (int i = 0; i < brackets; ++i)
                    sink->add(']');
            brackets = 0;
        }
        if (sink)
            sink->add(static_cast<char>(c));
    }
    return Unfinished::cdata;
}

Unfinished skipInstruction(Cursor& in)
{
    bool question = false;
    for (int c = in.get(); c >= 0; c = in.get()) {
        if (c == '>' && question)
            return Unfinished::none;
        question = c == '?';
    }
    return Unfinished::instruction;
}

Unfinished skipDeclaration(Cursor& in)
{
    bool subset = false;
    for (int c = in.get(); c >= 0; c = in.get()) {
        if (c == '"' || c == '\'') {
            if (!skipQuoted(in, c, false))
                break;
        } else if (c == '[' && !subset) {
            subset = true;
        } else if (c == ']' && subset) {
            subset = false;
        } else if (c == '>' && !subset) {
            return Unfinished::none;
        } else if (c == '<' && subset) {
            if (in.match("!--")) {
                int dashes = 0;
                for (c = in.get(); c >= 0 && !(c == '>' && dashes >= 2); c = in.get())
                    dashes = c == '-' ? dashes + 1 : 0;
            } else if (in.match("?")) {
                bool question = false;
                for (c = in.get(); c >= 0 && !(c == '>' && question); c = in.get())
                    question = c == '?';
            }
            // c is still '<' when neither opening matched, as for <!ENTITY, so only an inner loop
            // that ran out of input breaks here.
            if (c < 0)
                break;
        }
    }
    return Unfinished::doctype;
}

bool skipQuoted(Cursor& in, int quote, bool inTag)
{
    while (inTag && in.more()) {
        const char* stop = in.at();
        // No bounds test is needed: the '<' at blockEnd() stops the scan, and more() then takes
        // the next block.
        while (*stop != quote && *stop != '<')
            ++stop;
        in.moveTo(stop);
        if (stop == in.blockEnd())
            continue;
        if (*stop == '<')
            return false;
        in.advance();
        return true;
    }
    for (int c = in.peek(); c >= 0 && !(inTag && c == '<'); c = in.peek()) {
        in.advance();
        if (c == quote)
            return true;
    }
    return false;
}

}  // namespace xml
