#include "wholetags.h"

namespace xml {

namespace {

// The name from `from` to name.end as the general path keeps it, in `tag`:
// false when it has more than one colon.
bool keepName(const char* from, TagName name, WholeTags::Tag& tag)
{
    tag.prefixed = name.local != from;
    tag.prefix = tag.prefixed ? std::string_view(from, static_cast<std::size_t>(name.local - 1 - from)) : "";
    tag.local = std::string_view(name.local, static_cast<std::size_t>(name.end - name.local));
    if (tag.local.size() > maxNameKept)
        tag.local = {};
    return tag.prefix.find(':') == std::string_view::npos;
}

// The closing quote of a chosen value from `from`, when the general path
// reads the value to its bytes as written: no reference, no white space but
// spaces, none first, and all of it kept. nullptr for any other.
const char* writtenValueEnd(const char* from, char quote)
{
    const char* at = from;
    for (;; ++at) {
        at = scanTo(at, valueBreak);
        if (*at == quote)
            break;
        if (!((*at == ' ' && at != from) || *at == '"' || *at == '\''))
            return nullptr;
    }
    return static_cast<std::size_t>(at - from) <= AttributeValue::maxKept ? at : nullptr;
}

}  // namespace

bool WholeTags::read(const char* from, const char* to, const Attributes& attributes)
{
    size_ = 0;
    valueCount_ = 0;
    for (const char* at = from; at != to;) {
        if (size_ == maxTags)
            return false;
        while (*at != '<')
            ++at;
        Tag& tag = tags_[size_++];
        tag.end = at[1] == '/';
        tag.selfClosing = false;
        tag.firstValue = valueCount_;
        tag.values = 0;
        const char* const nameStart = at + (tag.end ? 2 : 1);
        const TagName name = tagName(nameStart);
        if (name.end == nameStart || !keepName(nameStart, name, tag))
            return false;
        // findWholeElement() found each end tag to end at its first '>'.
        at = tag.end ? endTagEnd(name.end, {}) : startTag(name.end, attributes, tag);
        if (!at)
            return false;
    }
    return true;
}

// Past the start tag whose name ends at `from`, its chosen values kept;
// nullptr when it is not in the layout read here.
const char* WholeTags::startTag(const char* from, const Attributes& attributes, Tag& tag)
{
    const char* next = spacesEnd(from);
    while (*next != '>' && !(*next == '/' && next[1] == '>')) {
        Tag attribute;
        const TagName name = tagName(next);
        if (name.end == next || !keepName(next, name, attribute))
            return nullptr;
        if (attribute.prefixed ? attribute.prefix == "xmlns" : attribute.local == "xmlns")
            return nullptr;
        next = spacesEnd(name.end);
        if (*next != '=')
            return nullptr;
        next = spacesEnd(next + 1);
        const char quote = *next;
        if (quote != '"' && quote != '\'')
            return nullptr;
        const char* const value = next + 1;
        const std::size_t chosen = attribute.prefixed ? Attributes::notChosen : attributes.indexOf(attribute.local);
        const char* valueEnd = value;
        if (chosen != Attributes::notChosen) {
            valueEnd = writtenValueEnd(value, quote);
            if (!valueEnd || valueCount_ == maxValues)
                return nullptr;
            values_[valueCount_++] = {chosen, value, valueEnd};
            ++tag.values;
        } else {
            while (*valueEnd != quote && *valueEnd != '<')
                ++valueEnd;
            if (*valueEnd != quote)
                return nullptr;
        }
        next = spacesEnd(valueEnd + 1);
    }
    tag.selfClosing = *next == '/';
    return next + (tag.selfClosing ? 2 : 1);
}

}  // namespace xml
