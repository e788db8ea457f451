#include "wholeelement.h"

namespace xml {

namespace {

// Past the attributes of a start tag from `from`, the byte after its name,
// written as name, '=' and a quoted value without '<', white space between
// them: the byte after the tag, and whether it closes itself. nullptr for
// any other layout.
const char* skipAttributes(const char* from, bool& selfClosing)
{
    const char* at = from;
    for (;;) {
        at = spacesEnd(at);
        selfClosing = *at == '/' && at[1] == '>';
        if (*at == '>' || selfClosing)
            return at + (selfClosing ? 2 : 1);
        const char* name = at;
        at = tagName(at).end;
        if (at == name)
            return nullptr;
        at = spacesEnd(at);
        if (*at++ != '=')
            return nullptr;
        at = spacesEnd(at);
        const char quote = *at++;
        if (quote != '"' && quote != '\'')
            return nullptr;
        while (*at != quote && *at != '<')
            ++at;
        if (*at++ != quote)
            return nullptr;
    }
}

}  // namespace

namespace whole {

// Past an element none of whose text is wanted, from its name's end, up to
// and past its end tag, elements inside it counted, when it lies whole in
// the block [.., end) and holds start tags with quoted attributes and end
// tags only; nullptr for any other. Its tags are found along `tags`.
const char* skipElement(const char* nameEnd, const char* end, TagStarts::Walk& tags)
{
    bool selfClosing = false;
    const char* at = skipAttributes(nameEnd, selfClosing);
    std::size_t depth = selfClosing ? 0 : 1;
    while (at && depth > 0) {
        const char* tag = tags.next(at);
        if (tag == end || tag[1] == '!' || tag[1] == '?')
            return nullptr;
        if (tag[1] == '/') {
            at = endTagEnd(tag + 2, {});
            if (at[-1] != '>')
                return nullptr;
            --depth;
        } else {
            const char* name = tagName(tag + 1).end;
            if (name == tag + 1)
                return nullptr;
            at = skipAttributes(name, selfClosing);
            depth += selfClosing ? 0 : 1;
        }
    }
    return at;
}

}  // namespace whole

}  // namespace xml
