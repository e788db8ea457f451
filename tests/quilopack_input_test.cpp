/*
 * Holds the way CsvInput cuts a text stream into pieces against expected results. pieces drains a
 * reader and copies each piece together with the reader's ascii() judgement of it; texts keeps
 * just the text, for the table of hand-written cases. referencePieces works out the pieces one
 * byte at a time, and the random test compares its result with the reader's on inputs at least two
 * blocks long. Equality of Piece covers text and flag, so a difference in either fails that test.
 */
#include "charset.h"
#include "input.h"
#include "testutil.h"

#include <random>
#include <sstream>

namespace {

struct Piece {
    std::string text;
    bool ascii;
    bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Piece& p)
{
    return os << testing::PrintToString(p.text) << (p.ascii ? "" : " (high)");
}

template <typename Reader>
std::vector<Piece> pieces(const std::string& input)
{
    // The view is copied before the next call, so the result does not rest on how long the reader
    // keeps a piece in place. ascii() speaks of the piece just returned and is therefore asked in
    // the same step.
    std::istringstream in(input);
    Reader reader(in);
    std::vector<Piece> result;
    std::string_view piece;
    while (reader.next(piece))
        result.push_back({std::string(piece), reader.ascii()});
    EXPECT_FALSE(reader.failed());
    return result;
}

std::vector<std::string> texts(const std::string& input)
{
    std::vector<std::string> result;
    for (const Piece& p : pieces<CsvInput>(input))
        result.push_back(p.text);
    return result;
}

TEST(quilopackInput, Pieces)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> want;
    };
    const std::string x84(84, 'x');
    const std::string x83(83, 'x');
    // A piece holds at most 84 characters, counted with its line feed and any NUL. In "nul in a
    // long piece" the 'a', the NUL and 82 of the x's fill the first piece, whose text stops at
    // "a"; the two x's left over start the next.
    const Case cases[] = {
        {.name = "empty", .input = "", .want = {}},
        {.name = "lines", .input = "a\nb\n", .want = {"a\n", "b\n"}},
        {.name = "last line without line end", .input = "a\nb", .want = {"a\n", "b"}},
        {.name = "crlf", .input = "a\r\nb\r\n", .want = {"a\n", "b\n"}},
        {.name = "cr dropped before the cut", .input = "\r\r" + x84 + "\r\n", .want = {x84, "\n"}},
        {.name = "long line in pieces", .input = x84 + "yz\n", .want = {x84, "yz\n"}},
        {.name = "83 characters and line end fit", .input = x83 + "\n", .want = {x83 + "\n"}},
        {.name = "ctrl-z ends input",
         .input = "a\nb\x1a"
                  "c\nd\n",
         .want = {"a\n", "b"}},
        {.name = "ctrl-z at line start",
         .input = "a\n\x1a"
                  "b\n",
         .want = {"a\n"}},
        {.name = "nul ends the text of its piece", .input = std::string("ab\0cd\nef\n", 9), .want = {"ab", "ef\n"}},
        {.name = "nul last in the input", .input = std::string("ab\0", 3), .want = {"ab"}},
        {.name = "nul as the 84th character", .input = x83 + std::string(1, '\0') + "y\n", .want = {x83, "y\n"}},
        {.name = "nul in a long piece", .input = "a" + std::string(1, '\0') + x84 + "\n", .want = {"a", "xx\n"}},
        {.name = "blank lines", .input = "\n\n", .want = {"\n", "\n"}},
        {.name = "cr inside a line", .input = "a\rb\n", .want = {"ab\n"}},
        {.name = "84 characters then crlf", .input = x84 + "\r\ny\n", .want = {x84, "\n", "y\n"}},
        {.name = "lone cr at the end", .input = "a\r", .want = {"a"}},
        {.name = "only a cr", .input = "\r", .want = {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(c.input), c.want) << c.name;
}

// The rules byte by byte, as a reference: every CR is dropped, a Ctrl-Z ends
// the input, a piece ends after a line feed or at 84 characters, and a NUL
// ends the text of its piece.
std::vector<Piece> referencePieces(const std::string& input)
{
    std::vector<Piece> result;
    std::string piece;
    std::size_t textLength = std::string::npos;
    // Without a NUL, textLength is npos and substr keeps the whole piece. The reset makes a NUL
    // shorten just the piece it stands in.
    const auto finish = [&] {
        const std::string text = piece.substr(0, textLength);
        result.push_back({text, charset::isAscii(text)});
        piece.clear();
        textLength = std::string::npos;
    };
    for (const char c : input) {
        if (c == '\r')
            continue;
        if (c == '\x1a')
            break;
        if (c == '\0' && textLength == std::string::npos)
            textLength = piece.size();
        piece.push_back(c);
        // A line feed in 84th place meets both conditions at once and still ends one piece, not
        // two.
        if (c == '\n' || piece.size() == CsvInput::maxPiece)
            finish();
    }
    if (!piece.empty())
        finish();
    return result;
}

// The same pieces and the same judgement of high bytes as the reference, on
// inputs over several blocks with CR, NUL, Ctrl-Z and high bytes everywhere,
// block ends included.
TEST(quilopackInput, MatchesTheRules)
{
    std::mt19937 random(16);
    const std::string specials = "\r\r\r\n\n\0\xe9\xc3\xa9,";
    for (std::size_t round = 0; round < 40; ++round) {
        std::string input;
        const std::size_t size = 2 * CsvInput::blockSize + random() % 1000;
        while (input.size() < size) {
            const std::size_t length = random() % (round % 4 == 0 ? 200 : 90);
            std::string line(length, static_cast<char>('a' + random() % 26));
            for (std::size_t k = random() % 3; k > 0 && length > 0; --k)
                line[random() % length] = specials[random() % specials.size()];
            input += line + (random() % 3 == 0 ? "\r\n" : "\n");
        }
        // Where each read ends: the blocks double from the first size on.
        std::size_t end = 0;
        // end is the index of the following block's first byte, so an offset of 0 changes that
        // byte and offsets 1 to 39 change the last bytes of the block before.
        for (std::size_t block = CsvInput::firstBlockSize; end + block < size;
             block = std::min(2 * block, CsvInput::blockSize)) {
            end += block;
            input[end - round % 90] = specials[round % specials.size()];
        }
        // Rounds 9, 19, 29 and 39 end the input 9,000 to 39,000 bytes early. The index stays
        // inside the input as long as two blocks are at least 39,000 bytes.
        if (round % 10 == 9)
            input[size - round * 1000] = '\x1a';
        ASSERT_EQ(pieces<CsvInput>(input), referencePieces(input)) << "round " << round;
    }
}

}  // namespace
