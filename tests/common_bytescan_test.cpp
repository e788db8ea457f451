// The byte scans' portable path and vector path (where the machine has one)
// against a byte-at-a-time reference, on every byte value, at every place of
// a span and every alignment of a load.
#include "bytescan.h"
#include "pagebuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A page-aligned buffer, so that a load from data() + k is at alignment k.
struct Span {
    PageBuffer buffer{2 * pageSize};
    char* at(std::size_t alignment) { return buffer.data() + alignment; }
};

template <class Test>
std::uint64_t reference(const char* p, std::size_t size, Test test)
{
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (test(static_cast<unsigned char>(p[i])))
            mask |= std::uint64_t{1} << i;
    return mask;
}

template <class Impl>
class commonBytescan : public ::testing::Test {
};

using Implementations = ::testing::Types<bytescan::Portable, bytescan::Vector>;
class ImplementationNames {
public:
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, bytescan::Portable> ? "portable" : "vector";
    }
};
TYPED_TEST_SUITE(commonBytescan, Implementations, ImplementationNames);

// Sixteen consecutive byte values from each start, so that every value sits
// at every place of the span, against every threshold and value compared to,
// loaded at every alignment.
TYPED_TEST(commonBytescan, EveryOperationOnEveryByteValue)
{
    using Impl = TypeParam;
    Span span;
    for (std::size_t alignment = 0; alignment < bytescan::spanSize; ++alignment) {
        char* p = span.at(alignment);
        for (int start = 0; start < 0x100; ++start) {
            for (std::size_t i = 0; i < bytescan::spanSize; ++i)
                p[i] = static_cast<char>((start + static_cast<int>(i)) & 0xFF);
            const typename Impl::Bytes b = Impl::load(p);
            for (int c = 0; c < 0x100; ++c) {
                const auto byte = static_cast<unsigned char>(c);
                const auto where = [&] { return "start " + std::to_string(start) + ", c " + std::to_string(c); };
                ASSERT_EQ(Impl::bits(Impl::equal(b, byte)),
                          reference(p, bytescan::spanSize, [&](unsigned char x) { return x == byte; }))
                    << where();
                ASSERT_EQ(Impl::bits(Impl::below(b, byte)),
                          reference(p, bytescan::spanSize, [&](unsigned char x) { return x < byte; }))
                    << where();
                ASSERT_EQ(Impl::bits(Impl::above(b, byte)),
                          reference(p, bytescan::spanSize, [&](unsigned char x) { return x > byte; }))
                    << where();
            }
        }
    }
}

// The markup bytes a GPX reader stops at.
constexpr std::array<unsigned char, 8> markup{'<', '>', '&', '"', '\'', '\n', '\r', ']'};
bool isMarkup(unsigned char x) { return std::find(markup.begin(), markup.end(), x) != markup.end(); }

template <class Impl>
std::uint64_t markup64(const char* p)
{
    return bytescan::anyOf64<Impl, '<', '>', '&', '"', '\'', '\n', '\r', ']'>(p);
}

// Text with a single hit, then hits up to each place, so that spans end at
// every offset; with every other byte value in between, loaded at every
// alignment of a 64-byte span.
TYPED_TEST(commonBytescan, AnyOfOver64Bytes)
{
    using Impl = TypeParam;
    Span span;
    for (std::size_t alignment = 0; alignment < 64; ++alignment) {
        char* p = span.at(alignment);
        for (int other = 0; other < 0x100; ++other) {
            for (std::size_t hit = 0; hit < 64; ++hit) {
                std::fill_n(p, 64, static_cast<char>(other));
                p[hit] = static_cast<char>(markup[hit % markup.size()]);
                ASSERT_EQ(markup64<Impl>(p), reference(p, 64, isMarkup)) << "other " << other << ", hit " << hit;
                std::fill_n(p, hit + 1, '<');
                ASSERT_EQ(markup64<Impl>(p), reference(p, 64, isMarkup)) << "other " << other << ", up to " << hit;
            }
        }
    }
}

TYPED_TEST(commonBytescan, OutsideARangeOrEqual)
{
    using Impl = TypeParam;
    Span span;
    const auto stop = [](unsigned char x) { return x < 0x20 || x > 0x7E || x == ','; };
    for (std::size_t alignment = 0; alignment < bytescan::spanSize; ++alignment) {
        char* p = span.at(alignment);
        for (int start = 0; start < 0x100; ++start) {
            for (std::size_t i = 0; i < bytescan::spanSize; ++i)
                p[i] = static_cast<char>((start + 7 * static_cast<int>(i)) & 0xFF);
            ASSERT_EQ((bytescan::outside<Impl, 0x20, 0x7E, ','>(p)), reference(p, bytescan::spanSize, stop))
                << "start " << start;
        }
    }
}

TEST(commonBytescanBits, ForEachBitVisitsEachSetBitInOrder)
{
    for (const std::uint64_t mask : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 63, ~std::uint64_t{0},
                                     std::uint64_t{0x8000000100000001}}) {
        std::vector<std::size_t> visited;
        bytescan::forEachBit(mask, [&](std::size_t i) { visited.push_back(i); });
        std::vector<std::size_t> want;
        for (std::size_t i = 0; i < 64; ++i)
            if (mask >> i & 1)
                want.push_back(i);
        EXPECT_EQ(visited, want) << std::hex << mask;
    }
}

}  // namespace
