#include "wholeelement.h"

namespace xml::whole {

namespace {

// Past the attributes of a start tag from `from`, the byte after its name,
// written as name, '=' and a quoted value without '<', white space between
// them: the byte after the tag, and whether it closes itself. nullptr for
// any other layout.
const char* skipAttributes(const char* from, bool& selfClosing)
{
    const char* q = from;
    for (;;) {
        q = spacesEnd(q);
        selfClosing = *q == '/' && q[1] == '>';
        if (*q == '>' || selfClosing)
            return q + (selfClosing ? 2 : 1);
        const char* name = q;
        q = tagName(q).end;
        if (q == name)
            return nullptr;
        q = spacesEnd(q);
        if (*q++ != '=')
            return nullptr;
        q = spacesEnd(q);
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

const char* skipElement(const char* nameEnd, const char* end)
{
    bool selfClosing = false;
    const char* q = skipAttributes(nameEnd, selfClosing);
    std::size_t depth = selfClosing ? 0 : 1;
    while (q && depth > 0) {
        const char* tag = findTagStart(q, end);
        if (tag == end || tag[1] == '!' || tag[1] == '?')
            return nullptr;
        if (tag[1] == '/') {
            q = endTagEnd(tag + 2, {});
            if (q[-1] != '>')
                return nullptr;
            --depth;
        } else {
            const char* name = tagName(tag + 1).end;
            if (name == tag + 1)
                return nullptr;
            q = skipAttributes(name, selfClosing);
            depth += selfClosing ? 0 : 1;
        }
    }
    return q;
}

}  // namespace xml::whole
