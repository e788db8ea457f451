#include "tagstarts.h"

#include "bytescan.h"

namespace xml {

void TagStarts::index(const char* start, const char* end)
{
    start_ = start;
    const auto words = static_cast<std::size_t>(end - start) / 64 + 1;
    words_.resize(words);
    for (std::size_t w = 0; w < words; ++w)
        words_[w] = bytescan::anyOf64<bytescan::Scan, '<'>(start + 64 * w);
}

}  // namespace xml
