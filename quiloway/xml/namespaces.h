// The namespace declarations in scope (xmlns="uri" and xmlns:prefix="uri"),
// so that a reader can tell an element by its namespace, whatever prefix a
// file gives it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class Namespaces {
public:
    // The URI a declaration longer than the bytes kept of a value resolves
    // to: it equals no URI, as no URI holds a zero byte.
    static constexpr std::string_view unkeptUri{"", 1};
    // Declarations kept in scope at once: a bound on memory, which a file of
    // many nested elements each declaring a namespace could otherwise fill;
    // real files declare a few. Those past it are not kept.
    static constexpr std::size_t maxBindings = 1024;

    // A start tag begins: its declarations follow.
    void open() { ++depth_; }
    // That element ends (its end tag, or the tag closed itself): its
    // declarations go out of scope.
    void close()
    {
        while (!bindings_.empty() && bindings_.back().depth == depth_)
            bindings_.pop_back();
        if (depth_ > 0)
            --depth_;
    }
    // A declaration of the start tag that began last; prefix is empty for
    // the default namespace, uri empty to undeclare it.
    void declare(std::string_view prefix, std::string_view uri)
    {
        if (bindings_.size() < maxBindings)
            bindings_.push_back({std::string(prefix), std::string(uri), depth_});
    }
    // The URI the prefix stands for, empty for the default namespace; empty when it stands for none.
    std::string_view uri(std::string_view prefix) const
    {
        for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b)
            if (b->prefix == prefix)
                return b->uri;
        return {};
    }

private:
    struct Binding {
        std::string prefix;
        std::string uri;
        std::size_t depth;  // of the element that declares it
    };
    std::vector<Binding> bindings_;
    std::size_t depth_ = 0;  // elements open, the tag in hand included
};

}  // namespace xml
