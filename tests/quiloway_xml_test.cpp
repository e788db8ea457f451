// The first stage of quiloway's XML reader, against byte-at-a-time
// references: the list of a block's '<' bytes, asked for in order and out of
// order, at every density of markup, and the test of a plain run on masks.
#include "xml/bytes.h"
#include "xml/tagstarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A block as the block reader hands it out: its bytes, a '<' after them and
// 64 readable bytes after that, some of them '<' too.
struct Block {
    std::string bytes;

    explicit Block(std::string text) : bytes(std::move(text) + '<' + std::string(64, '<')) {}
    const char* start() const { return bytes.data(); }
    const char* end() const { return bytes.data() + bytes.size() - 65; }
    const char* firstTagStart(const char* from) const { return std::find(from, end(), '<'); }
};

// Random bytes, each a '<' with the given chance in 1000.
std::string markupText(std::size_t size, int perMille, std::mt19937& random)
{
    std::string text(size, 'a');
    for (char& c : text)
        c = static_cast<int>(random() % 1000) < perMille ? '<' : static_cast<char>('a' + random() % 26);
    return text;
}

TEST(quilowayXml, TagStartsFindsEachLessThanSign)
{
    std::mt19937 random(23);
    for (const std::size_t size : std::vector<std::size_t>{0, 1, 7, 63, 64, 65, 127, 128, 200, 4096, 5000}) {
        for (const int perMille : {0, 5, 100, 200, 500, 900, 1000}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", per mille " + std::to_string(perMille));
            const Block block(markupText(size, perMille, random));
            xml::TagStarts tags;
            tags.index(block.start(), block.end());
            // Every place in order, as the reader asks for them.
            for (const char* from = block.start(); from <= block.end(); ++from)
                ASSERT_EQ(tags.next(from), block.firstTagStart(from)) << "at " << from - block.start();
            // Places in any order: back to earlier ones, and forward far.
            for (int i = 0; i < 500; ++i) {
                const char* from = block.start() + random() % (size + 1);
                ASSERT_EQ(tags.next(from), block.firstTagStart(from)) << "at " << from - block.start();
            }
        }
    }
}

// A walk asked for places in order, in steps of every size, finds what the
// list finds, and the list goes on from where the walk got to.
TEST(quilowayXml, TagStartsWalkInOrder)
{
    std::mt19937 random(5);
    for (const int perMille : {0, 50, 300, 1000}) {
        SCOPED_TRACE("per mille " + std::to_string(perMille));
        const Block block(markupText(3000, perMille, random));
        xml::TagStarts tags;
        tags.index(block.start(), block.end());
        for (std::size_t step : std::vector<std::size_t>{1, 3, 64, 500}) {
            const char* from = block.start() + random() % 100;
            tags.next(from);
            xml::TagStarts::Walk walk = tags.walk();
            for (; from <= block.end(); from += 1 + random() % step)
                ASSERT_EQ(walk.next(from), block.firstTagStart(from)) << "at " << from - block.start();
            tags.keep(walk);
            EXPECT_EQ(tags.next(block.start() + 10), block.firstTagStart(block.start() + 10));
            EXPECT_EQ(tags.next(block.end()), block.end());
        }
    }
}

// A second block indexed by the same object finds its own bytes only.
TEST(quilowayXml, TagStartsForgetsTheBlockBefore)
{
    const Block first(std::string(300, '<'));
    const Block second(std::string(100, 'x') + "<y");
    xml::TagStarts tags;
    tags.index(first.start(), first.end());
    EXPECT_EQ(tags.next(first.start() + 200), first.start() + 200);
    tags.index(second.start(), second.end());
    EXPECT_EQ(tags.next(second.start()), second.start() + 100);
    EXPECT_EQ(tags.next(second.start() + 101), second.end());
}

// Runs of bytes that end plain text or not, spaces single, doubled, first
// and last, of every size around the masks' 32 bytes.
TEST(quilowayXml, PlainRunOnMasksAsByteByByte)
{
    const std::string alphabet =
        std::string("aZ9~!.-") + ' ' + ',' + '&' + '\t' + '\n' + '\x7F' + '\x80' + '\xC3' + '\x1F' + '\0';
    std::mt19937 random(7);
    for (std::size_t size = 0; size <= 40; ++size) {
        for (int i = 0; i < 2000; ++i) {
            std::string run(size, 'a');
            // Mostly plain bytes, so that runs that are plain but for one byte are common.
            for (char& c : run)
                c = random() % 4 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>('a' + random() % 26);
            const Block block(run);
            ASSERT_EQ(xml::isPlainRun(block.start(), block.end()), xml::plainRunEnd(block.start()) == block.end())
                << '"' << run << '"';
        }
    }
}

}  // namespace
