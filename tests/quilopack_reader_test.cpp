/*
 * Follows CSV text on its way to sorted location records and holds each step against hand-written
 * results or a slower reference. Number reading and the rewriting of degrees as degrees and
 * minutes come first, then the splitting of a line at its commas, page prefaulting and the DLS
 * digit. After that whole lines go through storeLine, and whole files through storeRecords, which
 * has to run before recordsInOrder or r.records is looked at. The sorting tests hide a record's
 * place in the input in its DLS or latitude field, so that the order can be read back. Random
 * inputs use fixed seeds, so a failure repeats.
 */
#include "degrees.h"
#include "number.h"
#include "pagebuffer.h"
#include "reader.h"
#include "sort.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>

namespace {

using testutil::byName;

struct NumberCase {
    const char* name;
    std::string input;
    Number want;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name rather
// than the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.name; }

class NumberReader : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReader, Reads)
{
    const auto& c = GetParam();
    const Number n = parse(c.input);
    // The value is compared for rejected texts too, so what the reader returns beside an invalid
    // character is part of the contract. The tolerance allows for expected values worked out
    // another way, such as 38 + 7.38 / 60; the next test is the one that demands equal bits.
    EXPECT_NEAR(n.value, c.want.value, 1e-9);
    EXPECT_EQ(n.valid, c.want.valid);
    if (!c.want.valid) {
        EXPECT_EQ(n.invalid, c.want.invalid);
    }
}

// The value exactly as the plain reading makes it, bit for bit: the whole
// digits one by one in a double, the fraction from its last digit on, each
// step a tenth of the one before plus the digit. The reader's integer and
// table shortcuts must agree with it on every whole and fraction length.
TEST(quilopackNumberReader, ValueBitForBitAsThePlainReading)
{
    std::mt19937_64 random(16);
    for (int i = 0; i < 200'000; ++i) {
        // Up to 19 whole digits and 13 fraction digits, either of which may be none, so that a
        // lone "." occurs as well. Past about 16 digits a double no longer holds each integer, and
        // the result then depends on the order in which the steps round.
        const std::size_t wholeDigits = random() % 20;
        const std::size_t fractionDigits = random() % 14;
        std::string text;
        double whole = 0;
        for (std::size_t k = 0; k < wholeDigits; ++k) {
            const int digit = static_cast<int>(random() % 10);
            text += static_cast<char>('0' + digit);
            whole = whole * 10 + digit;
        }
        text += '.';
        std::string fraction;
        for (std::size_t k = 0; k < fractionDigits; ++k)
            fraction += static_cast<char>('0' + random() % 10);
        text += fraction;
        // Worked from the right, "25" gives 5, then 5 / 10 + 2 = 2.5, and the last division below
        // makes it 0.25. Dividing the integer 25 by 100 could round differently on longer
        // fractions.
        double f = 0;
        for (auto c = fraction.rbegin(); c != fraction.rend(); ++c)
            f = f / 10 + (*c - '0');
        const double want = whole + f / 10;
        const Number n = parse(text);
        ASSERT_TRUE(n.valid) << text;
        // memcmp compares the bits, so a zero of the wrong sign fails here although == would
        // accept it.
        ASSERT_EQ(std::memcmp(&n.value, &want, sizeof want), 0) << text;
    }
}

// A field read a word at a time gives what the reader gives on its text:
// the same value bit for bit, or the same invalid character.
TEST(quilopackNumberReader, FieldAsText)
{
    std::mt19937_64 random(18);
    const std::string characters = "0123456789..:x/ \xe9";
    for (int i = 0; i < 200'000; ++i) {
        CoordinateField field{};
        // The size is at most one less than the array, so at least one zero byte follows the text,
        // as the array was cleared before it was filled.
        const std::size_t size = random() % (field.size());
        // Three characters in four are digits, so that valid numbers stay frequent; the rest are
        // drawn from a set with dots, a colon, a blank, a letter and a high byte.
        for (std::size_t k = 0; k < size; ++k)
            field[k] =
                random() % 4 != 0 ? static_cast<char>('0' + random() % 10) : characters[random() % characters.size()];
        const std::string_view text(field.data(), size);
        const Number want = parse(text);
        const Number got = parseField(field, size);
        // invalid is compared for valid texts as well, so both readers must leave the same
        // character in it when there is nothing to report.
        ASSERT_EQ(got.valid, want.valid) << text;
        ASSERT_EQ(got.invalid, want.invalid) << text;
        ASSERT_EQ(std::memcmp(&got.value, &want.value, sizeof want.value), 0) << text;
    }
}

// A number is plain when its text is digits around at most one '.', as a
// byte-by-byte look says, whatever bytes follow the text; a plain number is
// one the reader takes as valid.
TEST(quilopackNumberReader, PlainNumbersAsTheirBytesSay)
{
    std::mt19937_64 random(19);
    const std::string characters = "0123456789..:x/,\n\xe9";
    for (int i = 0; i < 200'000; ++i) {
        CoordinateField text;
        // The whole array is filled, also past the size chosen next. Digits, dots, commas and line
        // feeds thus stand right behind the text, and a check that looked beyond size would give a
        // wrong answer. The size may be the full length of the array, in which case nothing
        // follows.
        for (char& c : text)
            c = random() % 3 != 0 ? static_cast<char>('0' + random() % 10) : characters[random() % characters.size()];
        const std::size_t size = random() % (text.size() + 1);
        const std::string_view number(text.data(), size);
        const bool plain = std::ranges::all_of(number, [](char c) { return c == '.' || charset::isDigit(c); }) &&
                           std::ranges::count(number, '.') <= 1;
        ASSERT_EQ(plainNumber(text.data(), size), plain) << number;
        // The check goes one way. A text can be valid without being plain: "38:30" has a colon and
        // still reads as 38.5.
        if (plain) {
            ASSERT_FALSE(invalidCharacter(number)) << number;
        }
    }
}

// The expected result for a rejected text. The value can be given because a bad character after a
// colon spoils just that part: in "38:x" the degrees stay and the minutes count as -200, which
// gives 38 - 200 / 60, about 34.67.
constexpr Number invalid(char c, double value = invalidNumber)
{
    return {.value = value, .valid = false, .invalid = c};
}

// Parts after a colon are sixtieths of the part before: "38:7:30" is 7 + 30 / 60 = 7.5 minutes,
// and 38 + 7.5 / 60 = 38.125. Which bad character is reported depends on the direction of reading.
// The whole part goes from the left, so "3a8b" reports 'a'; the fraction goes from the right, so
// "38.1x2y" reports 'y'. A second dot or a colon after the first dot lies in the fraction and is
// rejected there.
INSTANTIATE_TEST_SUITE_P(
    quilopack, NumberReader,
    ::testing::Values(
        NumberCase{.name = "empty", .input = "", .want = {.value = 0}},
        NumberCase{.name = "integer", .input = "38", .want = {.value = 38}},
        NumberCase{.name = "trailing dot", .input = "38.", .want = {.value = 38}},
        NumberCase{.name = "leading dot", .input = ".5", .want = {.value = 0.5}},
        NumberCase{.name = "decimal", .input = "38.5", .want = {.value = 38.5}},
        NumberCase{.name = "minutes", .input = "38:30", .want = {.value = 38.5}},
        NumberCase{.name = "seconds", .input = "38:7:30", .want = {.value = 38.125}},
        NumberCase{.name = "minutes with fraction", .input = "38:7.38", .want = {.value = 38 + 7.38 / 60}},
        NumberCase{.name = "sign rejected", .input = "-38.5", .want = invalid('-')},
        NumberCase{.name = "leftmost invalid in integer part", .input = "3a8b", .want = invalid('a')},
        NumberCase{.name = "rightmost invalid in fraction", .input = "38.1x2y", .want = invalid('y')},
        NumberCase{.name = "second dot", .input = "38.1.2", .want = invalid('.')},
        NumberCase{.name = "colon in fraction", .input = "38.1:2", .want = invalid(':')},
        NumberCase{.name = "invalid after colon keeps degrees", .input = "38:x", .want = invalid('x', 38 - 200.0 / 60)},
        NumberCase{.name = "high byte", .input = "3\xe9", .want = invalid('\xe9')}),
    byName);

struct ConvertCase {
    const char* name;
    std::string input;
    std::string want;
};

std::ostream& operator<<(std::ostream& os, const ConvertCase& c) { return os << c.name; }

class Convert2DM : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Convert2DM, Rewrites) { EXPECT_EQ(convert2DM(GetParam().input), GetParam().want); }

// The minutes are printed with six decimals, the text is cut to 13 characters and closing zeros
// are then dropped, except one right after the dot. "38.8977" gives 0.8977 * 60 = 53.862, hence
// "38:53.862". "1234.5" gives the 14 characters "1234:30.000000", which lose one to the cut and
// four to the trimming. Minutes that round up to 60 are not carried into the degrees. With 13
// whole digits the cut falls before the colon, no dot protects the zeros, and "1000000000000"
// shrinks to "1".
INSTANTIATE_TEST_SUITE_P(
    quilopack, Convert2DM,
    ::testing::Values(ConvertCase{.name = "half degree", .input = "38.5", .want = "38:30.0"},
                      ConvertCase{.name = "short minutes", .input = "38.123", .want = "38:7.38"},
                      ConvertCase{.name = "three digit degrees", .input = "122.4194", .want = "122:25.164"},
                      ConvertCase{.name = "zero", .input = "0", .want = "0:0.0"},
                      ConvertCase{.name = "empty", .input = "", .want = "0:0.0"},
                      ConvertCase{.name = "already converted", .input = "38:07.38", .want = "38:7.38"},
                      ConvertCase{.name = "white house latitude", .input = "38.8977", .want = "38:53.862"},
                      ConvertCase{.name = "white house longitude", .input = "77.0365", .want = "77:2.19"},
                      ConvertCase{.name = "minutes round up to sixty", .input = "38.999999999", .want = "38:60.0"},
                      ConvertCase{.name = "cut to 13 before trimming", .input = "1234.5", .want = "1234:30.0"},
                      ConvertCase{.name = "trimming runs into whole digits", .input = "1000000000000", .want = "1"}),
    byName);

// printf's text of the minutes, against which the fast formatter is held.
std::string printfMinutes(double minutes)
{
    // "%f" prints six decimals, so a value of the size tested here takes at most ten characters,
    // as in "-59.999999", and n never exceeds the buffer.
    std::array<char, 64> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%f", minutes);
    return {buf.data(), static_cast<std::size_t>(n)};
}

std::string fastMinutes(double minutes)
{
    std::array<char, 64> buf{};
    return {buf.data(), formatMinutes(buf.data(), buf.data() + buf.size(), minutes)};
}

// Minutes as the conversion makes them (below 60 in size; below zero for a
// value the reader took as degrees less 200/60, as of "0:x"), and the values where
// rounding to six decimals is closest to a tie: exact halves (odd multiples
// of 1/128, which round to even) and the doubles nearest to a half-millionth.
TEST(quilopackFormatMinutes, MatchesPrintf)
{
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> anyMinutes(0, 60);
    std::uniform_int_distribution<std::uint64_t> anyMillionth(0, 60'000'000 - 1);
    // The fixed values sit at the edges: both zeros, 60 and the double just below it, and numbers
    // around 5e-7, which is half of the last printed decimal and so decides between 0.000000 and
    // 0.000001.
    std::vector<double> values{0.0, -0.0, 60.0, std::nextafter(60.0, 0.0), 1e-7, 5e-7, 4.9999999e-7};
    for (int i = 0; i < 100'000; ++i)
        values.push_back(anyMinutes(random));
    // An odd multiple of 1/128 has seven decimals and ends in 5. 1/128 is exactly 0.0078125,
    // halfway between 0.007812 and 0.007813, and the even digit wins: 0.007812.
    for (int k = 1; k < 60 * 128; k += 2)
        values.push_back(k / 128.0);
    for (int i = 0; i < 30'000; ++i) {
        // A half-millionth is seldom a double itself, so the doubles around it lie a hair below or
        // above the tie. Two steps down and five values upward take in the nearest double with two
        // neighbours on each side.
        double near = (static_cast<double>(anyMillionth(random)) + 0.5) / 1e6;
        for (int step = 0; step < 2; ++step)
            near = std::nextafter(near, 0.0);
        for (int step = 0; step < 5; ++step) {
            values.push_back(near);
            near = std::nextafter(near, 60.0);
        }
    }
    // The count is taken before the loop below, which appends to the same vector; testing against
    // values.size() there would never end. The negated half matters because printf keeps the minus
    // sign even when the digits round to zero, as in "-0.000000".
    const std::size_t positives = values.size();
    for (std::size_t i = 0; i < positives; ++i)
        values.push_back(-values[i]);
    std::size_t mismatches = 0;
    for (const double v : values) {
        // Each mismatch is counted, but just the first ten are printed, so a broken formatter does
        // not flood the log. hexfloat shows the exact double, which a decimal print might round.
        if (fastMinutes(v) != printfMinutes(v) && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << fastMinutes(v) << " against " << printfMinutes(v);
    }
    EXPECT_EQ(mismatches, 0u) << "of " << values.size();
}

// The whole conversion, written into a record field, against printf's
// "%.0f:%f" cut to 13 and trimmed, on one and a half million values: any degrees, the
// values of six-decimal texts as files hold them, and values below zero, as
// the reader gives for a text like "0:x".
TEST(quilopackFormatDM, MatchesPrintf)
{
    // modf cuts towards zero and gives both parts the sign of v. For -0.5 the degrees are -0 and
    // the minutes -30, and the text is "-0:-30.000000", trimmed to "-0:-30.0".
    const auto reference = [](double v) {
        double degrees = 0;
        const double minutes = std::modf(v, &degrees) * 60;
        std::array<char, 64> buf{};
        const int n = std::snprintf(buf.data(), buf.size(), "%.0f:%f", degrees, minutes);
        std::string dm(buf.data(), std::min<std::size_t>(static_cast<std::size_t>(n), pdb::maxCoordinate));
        // Zeros go from the end until another character stands there or until the zero is the one
        // right after the dot. "38:30.000000" therefore stops at "38:30.0". If the cut has removed
        // the dot, the loop runs on into the whole digits.
        while (!dm.empty() && dm.back() == '0' && !(dm.size() >= 2 && dm[dm.size() - 2] == '.'))
            dm.pop_back();
        return dm;
    };
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> anyDegrees(0, 180);
    std::uniform_int_distribution<int> anyDegree(0, 179);
    std::uniform_int_distribution<int> anyMillionth(0, 999'999);
    // The large values put the cut in awkward places. 123456789012.5 has twelve whole digits, so
    // the 13th character is the colon and the minutes vanish entirely; 9999999999999 fills the
    // field with digits; 1e15 and 1e16 + 2 have more digits than fit. 38.999999999 rounds to 60
    // minutes without a carry.
    std::vector<double> values{0.0, 1e15, 1e16 + 2, 123456789012.5, 38.999999999, 1e-300, 9999999999999.0};
    for (int i = 0; i < 500'000; ++i) {
        values.push_back(anyDegrees(random));
        std::array<char, 16> text{};
        // The text goes through parse, so that the double tested is the one the reader would make
        // of a six-decimal field.
        const int n = std::snprintf(text.data(), text.size(), "%d.%06d", anyDegree(random), anyMillionth(random));
        values.push_back(parse(std::string_view(text.data(), static_cast<std::size_t>(n))).value);
        // Between 0 and -3.6, a range that takes in -200 / 60, about -3.33, the value of "0:x".
        values.push_back(-anyDegrees(random) / 50);
    }
    std::size_t mismatches = 0;
    for (const double v : values) {
        CoordinateField field;
        // The field starts out full of '#', so a byte that formatDM leaves unwritten shows up. The
        // text alone would not tell: the whole tail after it has to be zero, which zeroFilled
        // checks.
        field.fill('#');
        formatDM(v, field);
        const std::string want = reference(v);
        const bool zeroFilled = std::all_of(field.begin() + static_cast<std::ptrdiff_t>(want.size()), field.end(),
                                            [](char c) { return c == '\0'; });
        if ((pdb::fieldText(field) != want || !zeroFilled) && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << pdb::fieldText(field) << " against " << want;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << values.size();
}

// A field's text as the reader stores it: its characters, then zeros.
CoordinateField fieldOf(std::string_view text)
{
    // The text must fit the field, as std::copy does not check the length.
    CoordinateField field{};
    std::copy(text.begin(), text.end(), field.begin());
    return field;
}

// Plain decimals below 1000 with up to six fraction digits are rewritten from
// their value in millionths of a degree, with no double: the text must be
// the one the double of the same text gives, which the test above holds
// against printf. Every fraction of up to six digits is tried for degrees at
// the ends of the ranges files hold, and random ones for any degrees.
TEST(quilopackMicrodegrees, WritesAsTheDoubleOfTheText)
{
    std::size_t tried = 0;
    std::size_t mismatches = 0;
    // digits is the printed width of the fraction, so leading zeros count: fraction 5 with 3
    // digits becomes ".005". No digits needs a format of its own, because "%0*u" would still print
    // a 0 where the text should end with the dot.
    const auto check = [&](unsigned whole, unsigned fraction, int digits) {
        std::array<char, 16> buf{};
        const int n = digits == 0 ? std::snprintf(buf.data(), buf.size(), "%u.", whole)
                                  : std::snprintf(buf.data(), buf.size(), "%u.%0*u", whole, digits, fraction);
        const std::string_view text(buf.data(), static_cast<std::size_t>(n));
        const CoordinateField field = fieldOf(text);
        const std::uint32_t micro = microdegrees(field.data(), text.size());
        CoordinateField want;
        CoordinateField got;
        // Both fields are filled with '#' and compared whole, so the zeros behind the text must
        // agree as well as the text itself.
        want.fill('#');
        got.fill('#');
        formatDM(parseField(field, text.size()).value, want);
        // A text without a value in millionths leaves got unwritten. Each text made here is within
        // the range, so that result counts as a mismatch below.
        if (micro != noMicrodegrees)
            formatMicrodegrees(micro, got);
        ++tried;
        if ((micro == noMicrodegrees || got != want) && ++mismatches <= 10)
            ADD_FAILURE() << text << ": " << (micro != noMicrodegrees ? pdb::fieldText(got) : "no value") << " against "
                          << pdb::fieldText(want);
    };
    for (const unsigned whole : {0u, 1u, 89u, 179u, 999u}) {
        // limit is 10 to the power of digits, so ".5", ".05" and ".50" are separate texts. That
        // makes 1 + 10 + ... + 1,000,000 = 1,111,111 texts for each of the five degrees.
        for (int digits = 0, limit = 1; digits <= 6; ++digits, limit *= 10) {
            for (int fraction = 0; fraction < limit; ++fraction)
                check(whole, static_cast<unsigned>(fraction), digits);
        }
    }
    std::mt19937_64 random(19);
    for (int i = 0; i < 1'000'000; ++i) {
        const int digits = static_cast<int>(random() % 7);
        const auto limit = static_cast<unsigned>(std::pow(10, digits));
        check(static_cast<unsigned>(random() % 1000), static_cast<unsigned>(random() % limit), digits);
    }
    EXPECT_EQ(mismatches, 0u) << "of " << tried;
}

// Only plain decimals within the digits that keep them exact have a value in
// millionths; every other text is left to the double reader.
TEST(quilopackMicrodegrees, ReadsOnlyShortPlainDecimals)
{
    struct Case {
        std::string_view text;
        std::uint32_t want;
    };
    // "38.8977" is 38'000'000 plus 8977 * 100, since four decimals lack two places to a millionth.
    // Up to three whole and six fraction digits are taken, so the largest value is 999'999'999,
    // which fits 32 bits; noMicrodegrees must lie outside that range. The empty text has the value
    // 0, as it has for the double reader.
    for (const Case& c : std::initializer_list<Case>{{.text = "", .want = 0},
                                                     {.text = "7", .want = 7'000'000},
                                                     {.text = "999", .want = 999'000'000},
                                                     {.text = ".5", .want = 500'000},
                                                     {.text = "38.", .want = 38'000'000},
                                                     {.text = "38.8977", .want = 38'897'700},
                                                     {.text = "179.999999", .want = 179'999'999},
                                                     {.text = "1000", .want = noMicrodegrees},
                                                     {.text = "0.0000001", .want = noMicrodegrees},
                                                     {.text = "38:30", .want = noMicrodegrees},
                                                     {.text = "38.5x", .want = noMicrodegrees},
                                                     {.text = "3.8.5", .want = noMicrodegrees},
                                                     {.text = "-38.5", .want = noMicrodegrees}})
        EXPECT_EQ(microdegrees(fieldOf(c.text).data(), c.text.size()), c.want) << c.text;
}

TEST(quilopackMoveField, CopiesCutsAndZeroFills)
{
    std::array<char, 18> field;
    // Old contents stand in the field so that the test sees the zeros being written, not just left
    // there.
    field.fill('#');
    const LineFields line("A name longer than seventeen,rest,");
    // moveField returns the place after the comma, counted in the whole line. The name is cut to
    // 17 characters, yet the next field starts after all 28 of them and the comma, at 29.
    const auto next = line.moveField(0, field, pdb::maxName);
    ASSERT_TRUE(next);
    EXPECT_EQ(line.rest(*next), "rest,");
    EXPECT_EQ(std::string(field.data()), "A name longer tha");
    EXPECT_EQ(field[17], '\0');

    // The field still holds the long name, so "rest" must also clear what was left behind it. The
    // returned place is now the end of the line, and a further call finds no comma and returns
    // nothing.
    const auto last = line.moveField(*next, field, pdb::maxName);
    ASSERT_TRUE(last);
    EXPECT_EQ(field, (std::array<char, 18>{'r', 'e', 's', 't'}));
    EXPECT_FALSE(line.moveField(*last, field, pdb::maxName));

    // A comma in first place is an empty field, not a failure: the place after it is 1 and the
    // field becomes all zeros.
    const auto empty = LineFields(",x").moveField(0, field, pdb::maxName);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, 1u);
    EXPECT_EQ(field, (std::array<char, 18>{}));
}

// Commas are found at every place of a line of up to 84 characters, on both
// sides of the 64th byte, where the line's comma mask is split.
TEST(quilopackMoveField, FindsCommasAtEveryPlace)
{
    for (std::size_t at = 0; at < LineFields::maxLine; ++at) {
        std::string text(LineFields::maxLine, 'x');
        text[at] = ',';
        std::array<char, 6> field{};
        const auto next = LineFields(text).moveField(0, field, pdb::maxGmt);
        ASSERT_TRUE(next) << at;
        EXPECT_EQ(*next, at + 1);
        // The stored text is cut to maxGmt characters while the returned place is not, so a comma
        // far along the line gives a short text and still the right next place.
        EXPECT_EQ(std::string(field.data()), std::string(std::min<std::size_t>(at, pdb::maxGmt), 'x'));
        // With the comma in the last place this search starts at the end of the line itself, which
        // must be accepted and find nothing.
        EXPECT_FALSE(LineFields(text).moveField(at + 1, field, pdb::maxGmt)) << at;
    }
}

// A line read in place is followed by the next line's bytes: commas there,
// within the padding, are not the line's, whatever its length.
TEST(quilopackMoveField, IgnoresCommasPastTheLineReadInPlace)
{
    for (std::size_t size = 0; size <= LineFields::maxLine; ++size) {
        std::string buffer(size, 'x');
        buffer += 'y';
        // The 'y' and these commas together are exactly LineFields::padding bytes, the room behind
        // the line that the Padded constructor is promised. line is a view of buffer, so buffer
        // must not change while line is in use.
        buffer.append(LineFields::padding - 1, ',');
        const LineFields line(std::string_view(buffer).substr(0, size), LineFields::Padded{});
        std::array<char, 6> field{};
        EXPECT_FALSE(line.moveField(0, field, pdb::maxGmt)) << size;
        // size - 1 would wrap around for the empty line. For the others the search starts at the
        // last character, right before the foreign bytes.
        if (size > 0) {
            EXPECT_FALSE(line.moveField(size - 1, field, pdb::maxGmt)) << size;
        }
    }
}

// The address sanitizer makes mlock do nothing and succeed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool lockingWorks = false;
#elif defined(__has_feature)
constexpr bool lockingWorks = !__has_feature(address_sanitizer);
#else
constexpr bool lockingWorks = true;
#endif

// Page faults of the whole process so far that needed no disk access. Just the difference between
// two calls has a meaning.
std::int64_t minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Fresh memory that prefault brought in takes no fault a page when it is
// written, and keeps what was in it; the range need not start on a page.
TEST(quilopackPrefault, BringsPagesInWithoutAFaultEach)
{
    constexpr std::size_t pages = 256;
    PageBuffer buffer(pages * pageSize);
    // This write brings in the first page and leaves a byte there, by which the last check sees
    // that prefault keeps contents.
    buffer.data()[0] = 'q';
    // Locking one page shows whether the process is allowed to lock memory; without that right the
    // test has nothing to measure and is skipped. The page is unlocked again before prefault runs.
    if (!lockingWorks || ::mlock(buffer.data(), pageSize) != 0)
        GTEST_SKIP() << "this process may not lock memory";
    ::munlock(buffer.data(), pageSize);
    prefault(buffer.data() + 100, buffer.size() - 100);
    const std::int64_t before = minorFaults();
    // One write in each page, at its second byte, so that the 'q' at the very start stays as it
    // was.
    for (std::size_t at = 0; at < buffer.size(); at += pageSize)
        buffer.data()[at + 1] = 'x';
    // Without prefault the loop could take a fault for nearly each of the 256 pages. The limit of
    // 64 leaves room for faults from elsewhere in the process and for pages at the ends of the
    // range.
    EXPECT_LT(minorFaults() - before, static_cast<std::int64_t>(pages / 4));
    EXPECT_EQ(buffer.data()[0], 'q');
}

TEST(quilopackReadDls, ChecksRangeAndFirstCharacter)
{
    // A result of 0 is a value and differs from no result. Reading stops at the first character
    // that is not a digit, so a line feed or a further field may follow, and leading zeros are
    // allowed.
    EXPECT_EQ(readDls("0"), 0);
    EXPECT_EQ(readDls("6\n"), 6);
    EXPECT_EQ(readDls("06"), 6);
    EXPECT_EQ(readDls("4,extra"), 4);
    // The first character must be a digit, so a sign or a blank is refused rather than skipped.
    // The number of twenty digits is too large for a 64-bit integer and must be refused, not
    // wrapped into the range 0 to 6.
    for (const char* bad : {"7", "-1", " 5", "", "\n", "99999999999999999999", "x"})
        EXPECT_FALSE(readDls(bad)) << bad;
}

// A whole line through the reader: its reports, and the record when it was kept.
struct LineCase {
    const char* name;
    std::string line;
    bool decP = true;
    // The exact text the reader writes; empty also means that parseError must stay false.
    std::string reports = "";
    std::vector<std::string> fields = {};  // name, lat, lon, elev, gmt of the kept record; empty if dropped
    std::array<int, 4> flags = {};         // latns, lonew, gmtew, dls
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class ReaderLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReaderLine, ReportsAndStores)
{
    const auto& c = GetParam();
    std::ostringstream out;
    Reader r(out);
    r.decP = c.decP;
    storeLine(r, c.line);
    EXPECT_EQ(out.str(), c.reports);
    EXPECT_EQ(r.parseError, !c.reports.empty());
    // numberRecords stands at 3 before any location is stored, so a dropped line leaves 3 and a
    // kept one makes 4. A report alone does not drop a line: the cases dropped here lack a field,
    // while lines with a bad character are kept.
    if (c.fields.empty()) {
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.numberRecords, 3u);
        return;
    }
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.numberRecords, 4u);
    const auto& rec = r.records[0];
    EXPECT_EQ(std::string(pdb::fieldText(rec.name)), c.fields[0]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.lat)), c.fields[1]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.lon)), c.fields[2]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.elev)), c.fields[3]);
    EXPECT_EQ(std::string(pdb::fieldText(rec.gmt)), c.fields[4]);
    // The flags are checked for lines without a report. After one, a flag may come from a letter
    // that was not understood, and the test does not fix its value.
    if (c.reports.empty()) {
        EXPECT_EQ((std::array<int, 4>{rec.latns, rec.lonew, rec.gmtew, rec.dls}), c.flags);
    }
}

// The start of each error report. The line follows as it was read, without its line end, and then
// the bad character or a note that fields are missing.
const std::string E = "Error in location: ";

// A hemisphere is one character, and the next field starts two further on, whatever stands there.
// In "North" the N is taken, the 'o' passes for the comma, and the longitude is "rth". The
// hemisphere after it is then the first 7 of "77.25", the elevation ".25", the gmt "E", its flag
// the 1 of "10 m" and the DLS text begins with a blank: five reports from one slip. Fields are cut
// before they are checked, so the x in "38.12345678901x" goes unseen. A coordinate reported as bad
// keeps its text unconverted, and with decP false coordinates are not checked.
INSTANTIATE_TEST_SUITE_P(
    quilopack, ReaderLine,
    ::testing::Values(LineCase{.name = "example converted",
                               .line = "Home,38.8977,N,77.0365,W,17 m,5,W,4\n",
                               .fields = {"Home", "38:53.862", "77:2.19", "17 m", "5"},
                               .flags = {1, 0, 0, 4}},
                      LineCase{.name = "example unconverted",
                               .line = "Home,38.8977,N,77.0365,W,17 m,5,W,4\n",
                               .decP = false,
                               .fields = {"Home", "38.8977", "77.0365", "17 m", "5"},
                               .flags = {1, 0, 0, 4}},
                      LineCase{.name = "lower case letters",
                               .line = "Home,38.5,n,77.25,e,10 m,5,w,0\n",
                               .fields = {"Home", "38:30.0", "77:15.0", "10 m", "5"},
                               .flags = {1, 1, 0, 0}},
                      LineCase{.name = "south and east",
                               .line = "Tip,33.9,S,151.2,E,,10,E,2",
                               .decP = false,
                               .fields = {"Tip", "33.9", "151.2", "", "10"},
                               .flags = {0, 1, 1, 2}},
                      LineCase{.name = "long fields cut",
                               .line = "A name of twenty chars,38.12345678901234,N,1,E,an elevation text,12:30x,E,0\n",
                               .decP = false,
                               .fields = {"A name of twenty ", "38.1234567890", "1", "an elevation ", "12:30"},
                               .flags = {1, 1, 1, 0}},
                      LineCase{.name = "cut latitude passes",
                               .line = "X,38.12345678901x,N,1,E,,0,E,0",
                               .fields = {"X", "38:7.407407", "1:0.0", "", "0"},
                               .flags = {1, 1, 1, 0}},
                      LineCase{.name = "dls 06 stores 6",
                               .line = "X,1,N,1,E,,0,E,06",
                               .decP = false,
                               .fields = {"X", "1", "1", "", "0"},
                               .flags = {1, 1, 1, 6}},
                      LineCase{.name = "dls ignores the rest",
                               .line = "X,1,N,1,E,,0,E,4,extra",
                               .decP = false,
                               .fields = {"X", "1", "1", "", "0"},
                               .flags = {1, 1, 1, 4}},
                      LineCase{.name = "empty coordinates converted",
                               .line = "X,,N,,E,,0,E,0",
                               .fields = {"X", "0:0.0", "0:0.0", "", "0"},
                               .flags = {1, 1, 1, 0}},
                      LineCase{.name = "empty coordinates unconverted",
                               .line = "X,,N,,E,,0,E,0",
                               .decP = false,
                               .fields = {"X", "", "", "", "0"},
                               .flags = {1, 1, 1, 0}},
                      LineCase{.name = "word as hemisphere",
                               .line = "Home,38.5,North,77.25,E,10 m,5,W,0\n",
                               .reports = E + "Home,38.5,North,77.25,E,10 m,5,W,0 at character r\n" + E +
                                          "Home,38.5,North,77.25,E,10 m,5,W,0 at character 7\n" + E +
                                          "Home,38.5,North,77.25,E,10 m,5,W,0 at character E\n" + E +
                                          "Home,38.5,North,77.25,E,10 m,5,W,0 at character 1\n" + E +
                                          "Home,38.5,North,77.25,E,10 m,5,W,0 at character  \n",
                               .fields = {"Home", "38:30.0", "rth", ".25", "E"}},
                      LineCase{.name = "sign with conversion",
                               .line = "Home,-38.5,N,77,W,1 m,5,W,4",
                               .reports = E + "Home,-38.5,N,77,W,1 m,5,W,4 at character -\n",
                               .fields = {"Home", "-38.5", "77:0.0", "1 m", "5"}},
                      LineCase{.name = "sign without conversion",
                               .line = "Home,-38.5,N,77,W,1 m,5,W,4",
                               .decP = false,
                               .fields = {"Home", "-38.5", "77", "1 m", "5"},
                               .flags = {1, 0, 0, 4}},
                      LineCase{.name = "fraction read from the right",
                               .line = "Home,38.1x2y,N,77,W,1 m,5,W,4",
                               .reports = E + "Home,38.1x2y,N,77,W,1 m,5,W,4 at character y\n",
                               .fields = {"Home", "38.1x2y", "77:0.0", "1 m", "5"}},
                      LineCase{.name = "gmt cut then checked",
                               .line = "Home,1,N,1,W,1 m,5.5abc,W,4",
                               .decP = false,
                               .reports = E + "Home,1,N,1,W,1 m,5.5abc,W,4 at character b\n",
                               .fields = {"Home", "1", "1", "1 m", "5.5ab"}},
                      LineCase{.name = "dls out of range",
                               .line = "X,1,N,1,E,,0,E,7",
                               .decP = false,
                               .reports = E + "X,1,N,1,E,,0,E,7 at character 7\n",
                               .fields = {"X", "1", "1", "", "0"}},
                      LineCase{.name = "dls with sign",
                               .line = "X,1,N,1,E,,0,E,-1",
                               .decP = false,
                               .reports = E + "X,1,N,1,E,,0,E,-1 at character -\n",
                               .fields = {"X", "1", "1", "", "0"}},
                      LineCase{.name = "dls with blank",
                               .line = "X,1,N,1,E,,0,E, 5",
                               .decP = false,
                               .reports = E + "X,1,N,1,E,,0,E, 5 at character  \n",
                               .fields = {"X", "1", "1", "", "0"}},
                      LineCase{.name = "dls missing at end of input",
                               .line = "Home,38.5,N,77.0,W,17 m,5,W",
                               .decP = false,
                               .reports = E + "Home,38.5,N,77.0,W,17 m,5,W at character " + std::string(1, '\0') + "\n",
                               .fields = {"Home", "38.5", "77.0", "17 m", "5"}},
                      LineCase{
                          .name = "blank line", .line = "\n", .reports = E + " -- not enough fields.\n", .fields = {}},
                      LineCase{.name = "ends at hemisphere",
                               .line = "Work,38.5,N",
                               .reports = E + "Work,38.5,N -- not enough fields.\n",
                               .fields = {}},
                      LineCase{.name = "reports in field order then dropped",
                               .line = "Home,38.x,Q\n",
                               .reports = E + "Home,38.x,Q at character x\n" + E + "Home,38.x,Q at character Q\n" + E +
                                          "Home,38.x,Q -- not enough fields.\n",
                               .fields = {}},
                      LineCase{.name = "no gmt comma",
                               .line = "Home,1,N,1,E,1 m,5",
                               .decP = false,
                               .reports = E + "Home,1,N,1,E,1 m,5 -- not enough fields.\n",
                               .fields = {}}),
    byName);

// A location line named name, its DLS digit marking where it stood.
std::string place(const std::string& name, int mark) { return name + ",1,N,1,E,,0,E," + std::to_string(mark) + "\n"; }

// The kept records as name and mark, "B/1" for the place("B", 1).
std::vector<std::string> namesAfterReading(const std::string& csv, bool sortP)
{
    std::istringstream in(csv);
    std::ostringstream out;
    Reader r(out);
    r.sortP = sortP;
    r.decP = false;
    EXPECT_TRUE(storeRecords(in, r));
    // An empty report means that each line was taken without complaint, so the names below account
    // for the whole input. The mark sits in the DLS field and must therefore lie between 0 and 6.
    EXPECT_EQ(out.str(), "");
    std::vector<std::string> names;
    for (const auto& rec : recordsInOrder(r))
        names.push_back(std::string(pdb::fieldText(rec.name)) + "/" + std::to_string(rec.dls));
    EXPECT_EQ(r.numberRecords, 3 + names.size());
    return names;
}

TEST(quilopackStoreRecords, SortsByUnsignedBytesNewestFirst)
{
    struct Case {
        const char* name;
        std::string input;
        bool sortP = true;
        std::vector<std::string> want;
    };
    const std::string bBa = place("b", 0) + place("B", 1) + place("a", 2);
    // Names compare by unsigned bytes: 0xe9 is 233 and comes after 'z' at 122, where a signed char
    // would put it first. The comparison sees the stored name, cut to 17 characters. "Old Mill
    // Stream A" has exactly 17, so the lines ending in A, AB and AC are equal and come out as
    // marks 2, 1, 0, after the shorter "Old Mill Stream".
    const Case cases[] = {
        {.name = "upper case first", .input = bBa, .want = {"B/1", "a/2", "b/0"}},
        {.name = "unsorted keeps input order", .input = bBa, .sortP = false, .want = {"b/0", "B/1", "a/2"}},
        {.name = "prefix first, high bytes last",
         .input = place("ab", 0) + place("\xe9", 1) + place("a", 2) + place("z", 3),
         .want = {"a/2", "ab/0", "z/3", "\xe9/1"}},
        {.name = "equal names newest first",
         .input = place("b", 0) + place("a", 1) + place("b", 2) + place("a", 3) + place("b", 4),
         .want = {"a/3", "a/1", "b/4", "b/2", "b/0"}},
        {.name = "equal after the cut to 17",
         .input = place("Old Mill Stream A", 0) + place("Old Mill Stream AB", 1) + place("Old Mill Stream AC", 2) +
                  place("Old Mill Stream", 3),
         .want = {"Old Mill Stream/3", "Old Mill Stream A/2", "Old Mill Stream A/1", "Old Mill Stream A/0"}},
        {.name = "equal empty names",
         .input = place("", 0) + place("x", 1) + place("", 2),
         .want = {"/2", "/0", "x/1"}},
        {.name = "no lines", .input = "", .want = {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesAfterReading(c.input, c.sortP), c.want) << c.name;
}

TEST(quilopackStoreRecords, EqualNamesComeOutInReverseInputOrder)
{
    std::istringstream in("Same,1,N,1,E,,0,E,1\nOther,1,N,1,E,,0,E,0\nSame,1,N,1,E,,0,E,2\nSame,1,N,1,E,,0,E,3\n");
    std::ostringstream out;
    // sortP is left as the constructor sets it, so this also shows that records are sorted by
    // default.
    Reader r(out);
    ASSERT_TRUE(storeRecords(in, r));
    const auto records = recordsInOrder(r);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].dls, 0);  // "Other"
    EXPECT_EQ(records[1].dls, 3);
    EXPECT_EQ(records[2].dls, 2);
    EXPECT_EQ(records[3].dls, 1);
}

// The records of csv as they are written, sorted, coordinates unconverted.
std::vector<pdb::LocationRecord> sortedAfterReading(const std::string& csv)
{
    std::istringstream in(csv);
    std::ostringstream out;
    Reader r(out);
    // With conversion a latitude of "123" would be stored as "123:0.0". Left alone, the field
    // gives back the line number the caller put there.
    r.decP = false;
    EXPECT_TRUE(storeRecords(in, r));
    EXPECT_EQ(out.str(), "");
    return recordsInOrder(r);
}

// Many lines in a scrambled order, with repeated names and names that share
// their first 8 or 16 bytes: the records come out ordered by name, equal names
// by falling line number (kept in the latitude field).
TEST(quilopackStoreRecords, SortsManyLinesByNameThenNewestFirst)
{
    // "Harbour Lighthous" has 17 characters and "Harbour Lighthouse" 18, so both are stored alike
    // and form one group of equal names.
    const std::vector<std::string> names{"Harbour",
                                         "Harbour Light",
                                         "Harbour Lights",
                                         "Harbour Lighthous",
                                         "Harbour Lighthouse",
                                         "harbour",
                                         "Mill",
                                         "Mil",
                                         "M",
                                         "Old Mill Stream A",
                                         "Old Mill Stream B",
                                         "Old Mill StreamA",
                                         "\xe9t\xe9",
                                         "Zebra"};
    std::string csv;
    const std::size_t lines = 2000;  // past the point where the reader takes room for all
    // With 14 names, i * 7 alone would alternate between indices 0 and 7; i / 3 shifts the pair
    // along, so that each name comes up. The first lines take 0, 7, 0, 8, 1.
    for (std::size_t i = 0; i < lines; ++i)
        csv += names[(i * 7 + i / 3) % names.size()] + "," + std::to_string(i) + ",N,1,E,,0,E,0\n";
    const auto records = sortedAfterReading(csv);
    ASSERT_EQ(records.size(), lines);
    // Counts how often each line number comes back. Comparing neighbours would not notice a record
    // that was lost or stored twice.
    std::vector<int> seen(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        const int line = std::stoi(std::string(pdb::fieldText(records[i].lat)));
        ++seen[static_cast<std::size_t>(line)];
        if (i == 0)
            continue;
        const auto previous = pdb::fieldText(records[i - 1].name);
        const auto name = pdb::fieldText(records[i].name);
        // Strings of char compare their characters as unsigned char, which is the order the sort
        // has to follow, so the name with the high bytes belongs at the end.
        EXPECT_LE(previous, name) << "at " << i;
        if (previous == name) {
            EXPECT_GT(std::stoi(std::string(pdb::fieldText(records[i - 1].lat))), line) << "at " << i;
        }
    }
    EXPECT_EQ(seen, std::vector<int>(lines, 1));
}

// The check of the test below on a file of the given number of lines.
void sortsRandomNamesAsAPlainSortDoes(std::size_t lines)
{
    std::mt19937_64 random(17);
    const std::string alphabet = "ab\xe9";
    std::string csv;
    std::vector<std::pair<std::string, int>> want;  // name as stored, line
    for (std::size_t i = 0; i < lines; ++i) {
        // Long shared starts, so that names differ in every byte up to the cut.
        std::string name = std::array<std::string, 4>{"", "a", "abababab", "aaaaaaaaaaaaaaa"}[random() % 4];
        // Up to seven more letters are added, which takes the longest start past the cut at 17.
        for (std::size_t k = random() % 8; k > 0; --k)
            name += alphabet[random() % alphabet.size()];
        csv += name + "," + std::to_string(i) + ",N,1,E,,0,E,0\n";
        // The expected name is cut before sorting, because names that differ after the 17th byte
        // are equal to the reader and the line number then decides.
        want.emplace_back(name.substr(0, pdb::maxName), static_cast<int>(i));
    }
    // Line numbers differ, so no two entries compare equal and the result does not depend on
    // whether the sort is stable. The larger line number comes first among equal names.
    std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
        const auto bytes = [](const std::string& s) { return std::basic_string<unsigned char>(s.begin(), s.end()); };
        return bytes(a.first) != bytes(b.first) ? bytes(a.first) < bytes(b.first) : a.second > b.second;
    });
    const auto records = sortedAfterReading(csv);
    // ASSERT returns from this function at the first difference, which is why the function is void
    // and why sortedAfterReading, which returns the records, uses EXPECT.
    ASSERT_EQ(records.size(), lines);
    for (std::size_t i = 0; i < lines; ++i) {
        ASSERT_EQ(std::string(pdb::fieldText(records[i].name)), want[i].first) << "at " << i;
        ASSERT_EQ(std::string(pdb::fieldText(records[i].lat)), std::to_string(want[i].second)) << "at " << i;
    }
}

// Random names over a small alphabet, so that they share prefixes of every
// length, with equal names and names cut to 17 characters: the order is that
// of a plain sort on the bytes, equal names newest first. The larger file has
// more names starting with one byte than the sort places through its scratch
// room at a time, so that they are placed by swaps.
TEST(quilopackStoreRecords, SortsRandomNamesAsAPlainSortDoes)
{
    // Three of the four starts begin with 'a', so about 33,000 of the 40,000 names share their
    // first byte, against some 4,000 in the smaller file.
    for (const std::size_t lines : {std::size_t{5000}, std::size_t{40000}}) {
        SCOPED_TRACE(lines);
        sortsRandomNamesAsAPlainSortDoes(lines);
    }
}

// Lines are split where they stand in the input block, so the bytes after a
// line are the next line's: a short line must not take the next line's
// commas or characters as its own, nor the last line of a file what lies
// after it in the block.
TEST(quilopackStoreRecords, ShortLinesReadNothingOfTheNext)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> names;
        std::string reports;
    };
    const std::string full = "B,1,N,2,E,,0,E,0";
    // "A,1,N,2,E,,0," has its seven commas, so the record is kept although the gmt flag is
    // missing. The character in the flag's place is the line feed, and the DLS digit after it is
    // reported as a NUL. At the end of the input there is no line feed either, so both reports
    // show a NUL and not a byte left in the block. The NUL is added through std::string(1, '\0')
    // because a string made from a literal would end at it.
    const std::vector<Case> cases{
        {.name = "name only", .input = "A\n" + full + "\n", .names = {"B"}, .reports = E + "A -- not enough fields.\n"},
        {.name = "cut before the gmt flag",
         .input = "A,1,N,2,E,,0,\n" + full + "\n",
         .names = {"A", "B"},
         .reports =
             E + "A,1,N,2,E,,0, at character \n\n" + E + "A,1,N,2,E,,0, at character " + std::string(1, '\0') + "\n"},
        {.name = "last line cut before its flag",
         .input = full + "\nA,1,N,2,E,,0,",
         .names = {"B", "A"},
         .reports = E + "A,1,N,2,E,,0, at character " + std::string(1, '\0') + "\n" + E +
                    "A,1,N,2,E,,0, at character " + std::string(1, '\0') + "\n"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        Reader r(out);
        // Unsorted records are read straight from r.records, in input order.
        r.sortP = false;
        ASSERT_TRUE(storeRecords(in, r)) << c.name;
        EXPECT_TRUE(testutil::sameBytes(c.reports, out.str())) << c.name;
        std::vector<std::string> names;
        for (const auto& rec : r.records)
            names.emplace_back(pdb::fieldText(rec.name));
        EXPECT_EQ(names, c.names) << c.name;
    }
}

TEST(quilopackStoreRecords, LongLinesAndLineEnds)
{
    struct Case {
        const char* name;
        std::string input;
        std::string reports;
    };
    // 19 characters before the blanks and 6 after them make the 25; the elevation takes up the
    // other 59, so that the line fills one piece of 84 exactly.
    const std::string line84 = "Home,38.5,N,77.0,W," + std::string(84 - 25, ' ') + ",5,W,4";
    ASSERT_EQ(line84.size(), 84u);
    // In the second case the CR is dropped and the line feed is the 85th character. It forms a
    // piece of its own, read as an empty line and reported, while the record before it is kept:
    // both cases count 4.
    const Case cases[] = {
        {.name = "last line without a line end", .input = line84, .reports = ""},
        {.name = "the line end becomes a second, empty line",
         .input = line84 + "\r\n",
         .reports = "Error in location:  -- not enough fields.\n"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        Reader r(out);
        EXPECT_TRUE(storeRecords(in, r)) << c.name;
        EXPECT_EQ(out.str(), c.reports) << c.name;
        EXPECT_EQ(r.parseError, !c.reports.empty()) << c.name;
        EXPECT_EQ(r.numberRecords, 4u) << c.name;
    }
}

// ---- Character sets: UTF-8 lines reach the record in the handheld's set.

struct CharsetCase {
    const char* name;
    std::string input;               // the whole file
    std::vector<std::string> names;  // of the kept records, in input order
    std::string reports = "";
    bool failed = false;  // an error, not only a warning, was reported
};

std::ostream& operator<<(std::ostream& os, const CharsetCase& c) { return os << c.name; }

class ReaderCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ReaderCharset, StoresHandheldBytes)
{
    const auto& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    Reader r(out);
    // Input order lets the expected names stand in the order of the file's lines, whatever their
    // bytes.
    r.sortP = false;
    ASSERT_TRUE(storeRecords(in, r));
    EXPECT_TRUE(testutil::sameBytes(c.reports, out.str()));
    // A character stored as '?' gives a warning and leaves parseError false; failed is set just
    // for the cases that report an error.
    EXPECT_EQ(r.parseError, c.failed);
    std::vector<std::string> names;
    for (const auto& rec : r.records)
        names.emplace_back(pdb::fieldText(rec.name));
    ASSERT_EQ(names.size(), c.names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(testutil::sameBytes(c.names[i], names[i])) << "record " << i;
}

// The remainder of a location line after its name. Its fields are valid, so a report on a line
// built from it comes from the name.
const std::string rest = ",47.3769,N,8.5417,E,408 m,1,E,0";
const std::string W = "Warning in location: ";
const std::string lacks = " -- characters the handheld cannot show were stored as '?'.\n";
// 17 accented letters, 34 bytes in UTF-8.
const std::string accented17 =
    "\xc3\x80\xc3\x81\xc3\x82\xc3\x83\xc3\x84\xc3\x85\xc3\x86\xc3\x87\xc3\x88"
    "\xc3\x89\xc3\x8a\xc3\x8b\xc3\x8c\xc3\x8d\xc3\x8e\xc3\x8f\xc3\x90";
// 84 characters, 85 bytes: the last character, an 'é' after the DLS digit, spans bytes 84 and 85.
const std::string accented84 = "Home,38.5,N,77.0,W," + std::string(58, ' ') + ",5,W,4\xc3\xa9";

// Replacement goes by character: six Greek letters in twelve bytes become six '?'. A '?' that the
// file itself holds raises no warning. In "\xc3\xa9t\xe9" the last byte breaks the UTF-8, so the
// good pair at the start stays two bytes instead of becoming one letter. A byte-order mark is
// dropped at the start of the input and is an unknown character later on. The cut at 84 counts
// characters as well: one 'é' and 83 x's, 85 bytes, make a full piece, and the second 'é' starts
// the next line.
INSTANTIATE_TEST_SUITE_P(
    quilopack, ReaderCharset,
    ::testing::Values(
        CharsetCase{.name = "ascii unchanged",
                    .input = "Zurich" + rest + "\nO'Hare?" + rest + "\n",
                    .names = {"Zurich", "O'Hare?"}},
        CharsetCase{.name = "latin accents",
                    .input = "Z\xc3\xbcrich" + rest + "\nCaf\xc3\xa9" + rest +
                             "\n\xc3\x91"
                             "and\xc3\xba" +
                             rest + "\n\xc3\x98resund" + rest + "\n",
                    .names = {"Z\xfcrich", "Caf\xe9",
                              "\xd1"
                              "and\xfa",
                              "\xd8resund"}},
        CharsetCase{.name = "euro sign and typographic quotes",
                    .input = "5 \xe2\x82\xac \xe2\x80\x9c"
                             "Bar\xe2\x80\x9d \xe2\x80\x98x\xe2\x80\x99" +
                             rest +
                             "\nA\xe2\x80\x93"
                             "B\xe2\x80\x94"
                             "C\xe2\x80\xa6\xc5\x93\xc5\xb8" +
                             rest + "\n",
                    .names = {"5 \x80 \x93"
                              "Bar\x94 \x91x\x92",
                              "A\x96"
                              "B\x97"
                              "C\x85\x9c\x9f"}},
        CharsetCase{.name = "characters outside the set become '?'",
                    .input = "\xe6\x9d\xb1\xe4\xba\xac" + rest + "\n\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1" +
                             rest + "\nOK?" + rest + "\n",
                    .names = {"??", "??????", "OK?"},
                    .reports = W + "\xe6\x9d\xb1\xe4\xba\xac" + rest + lacks + W +
                               "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1" + rest + lacks},
        CharsetCase{.name = "c1 control and a question mark of the file",
                    .input = "Wh\xc2\x85o? " + rest + "\n",
                    .names = {"Wh?o? "},
                    .reports = W + "Wh\xc2\x85o? " + rest + lacks},
        CharsetCase{.name = "warning then error, both show the line as it stands",
                    .input = "\xe6\x9d\xb1,38.x,N,1,E,,0,E,0\n",
                    .names = {"?"},
                    .reports = W + "\xe6\x9d\xb1,38.x,N,1,E,,0,E,0" + lacks + E +
                               "\xe6\x9d\xb1,38.x,N,1,E,,0,E,0 at character x\n",
                    .failed = true},
        CharsetCase{.name = "17 accented characters kept whole",
                    .input = accented17 + rest + "\n",
                    .names = {"\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0"}},
        CharsetCase{.name = "18 accented characters cut to 17",
                    .input = accented17 + "\xc3\x91" + rest + "\n",
                    .names = {"\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0"}},
        CharsetCase{.name = "not utf-8 kept as bytes",
                    .input = "Z\xfcrich" + rest + "\n\xc3\xa9t\xe9" + rest + "\n",
                    .names = {"Z\xfcrich", "\xc3\xa9t\xe9"}},
        CharsetCase{.name = "overlong and surrogate forms are not utf-8",
                    .input = "\xc0\xaf" + rest + "\n\xed\xa0\x80" + rest + "\n",
                    .names = {"\xc0\xaf", "\xed\xa0\x80"}},
        CharsetCase{.name = "byte-order mark and crlf",
                    .input = "\xef\xbb\xbfZ\xc3\xbcrich" + rest + "\r\nCaf\xc3\xa9" + rest + "\r\n",
                    .names = {"Z\xfcrich", "Caf\xe9"}},
        CharsetCase{
            .name = "byte-order mark before ascii", .input = "\xef\xbb\xbfHome" + rest + "\r\n", .names = {"Home"}},
        CharsetCase{.name = "byte-order mark only at the start",
                    .input = "Home" + rest + "\n\xef\xbb\xbfHome" + rest + "\n",
                    .names = {"Home", "?Home"},
                    .reports = W + "\xef\xbb\xbfHome" + rest + lacks},
        CharsetCase{.name = "84 characters of utf-8 are one line", .input = accented84, .names = {"Home"}},
        CharsetCase{.name = "84 characters of utf-8 then a line end",
                    .input = accented84 + "\n",
                    .names = {"Home"},
                    .reports = E + " -- not enough fields.\n",
                    .failed = true},
        CharsetCase{.name = "a longer utf-8 line is cut at 84 characters",
                    .input = "\xc3\xa9" + std::string(83, 'x') + "\xc3\xa9,1\n",
                    .names = {},
                    .reports = E + "\xc3\xa9" + std::string(83, 'x') + " -- not enough fields.\n" + E +
                               "\xc3\xa9,1 -- not enough fields.\n",
                    .failed = true}),
    byName);

}  // namespace
