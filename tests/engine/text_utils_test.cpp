// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The loops test every byte value, so the counts match the declared sizes only if each set holds
// distinct members. Vertical tab belongs to neither the whitespace nor the delimiter set, and
// backslash is both a word delimiter and an invalid name character.
TEST(CharacterSets, HoldExactlyTheirMembers) {
    EXPECT_EQ(kWhitespaceChars.size(), 5u);
    EXPECT_EQ(kWordDelimiters.size(), 37u);
    EXPECT_EQ(kInvalidNameChars.size(), 13u);
    int delimiters = 0, invalid = 0, whitespace = 0;
    for (int c = 0; c < 256; ++c) {
        delimiters += IsWordDelimiter(static_cast<char>(c));
        invalid += IsInvalidNameChar(static_cast<char>(c));
        whitespace += IsWhitespaceChar(static_cast<char>(c));
    }
    EXPECT_EQ(delimiters, 37);
    EXPECT_EQ(invalid, 13);
    EXPECT_EQ(whitespace, 5);
    EXPECT_FALSE(IsWhitespaceChar('\v'));
    EXPECT_FALSE(IsWordDelimiter('\v'));
    EXPECT_FALSE(IsWordDelimiter('\xE9'));
    EXPECT_TRUE(IsWordDelimiter('\\'));
    EXPECT_TRUE(IsInvalidNameChar('\\'));
}

// A string of every byte from 128 to 255 comes back unchanged from both mappings, as do the stray
// bytes inside "caf\xE9" and "CAF\xC9 XYZ".
TEST(CaseMapping, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(Uppercased("abc-123"), "ABC-123");
    EXPECT_EQ(Uppercased("caf\xE9"), "CAF\xE9");
    EXPECT_EQ(Lowercased("CAF\xC9 XYZ"), "caf\xC9 xyz");
    std::string every;
    for (int c = 128; c < 256; ++c) every += static_cast<char>(c);
    EXPECT_EQ(Uppercased(every), every);
    EXPECT_EQ(Lowercased(every), every);
    std::string text = "MiXeD 9";
    UppercaseInPlace(text);
    EXPECT_EQ(text, "MIXED 9");
    LowercaseInPlace(text);
    EXPECT_EQ(text, "mixed 9");
}

// Capitalizing raises the first character and lowers the rest, so inner capitals are lost
// ("mcDONALD" becomes "Mcdonald"). A leading digit or stray byte stays as it is, and the letters
// after it are still lowered ("3RD" becomes "3rd").
TEST(CaseMapping, Capitalize) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mcDONALD", "Mcdonald"}, {"3RD", "3rd"}, {"x", "X"}, {"", ""}, {"\xE9T\xC9", "\xE9t\xC9"}};
    for (const auto& [input, expected] : cases) {
        std::string text = input;
        CapitalizeInPlace(text);
        EXPECT_EQ(text, expected) << input;
    }
}

// Only space, tab, CR, form feed and LF are trimmed; vertical tab and the byte \xA0 stay. The \xA0
// literal is split because "\xA0ab" would be read as one longer hex escape.
TEST(Trimming, RemovesOnlyTheWhitespaceSet) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" \t\r\f\nab c\n\f\r\t ", "ab c"},
        {"\vab\v", "\vab\v"},
        {"\xA0"
         "ab\xA0",
         "\xA0"
         "ab\xA0"},
        {" \t ", ""},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Trimmed(input), expected);
        std::string text = input;
        TrimInPlace(text);
        EXPECT_EQ(text, expected);
    }
    std::string left = "  a  ", right = "  a  ";
    TrimLeftInPlace(left);
    TrimRightInPlace(right);
    EXPECT_EQ(left, "a  ");
    EXPECT_EQ(right, "  a");
}

// The search resumes after each inserted replacement, so "." to ".." ends. Matches do not overlap
// ("aaaa" with "aa" gives two matches), and matching is case-sensitive.
TEST(ReplaceAll, NeverSearchesInsertedText) {
    struct Case {
        std::string text, find, replacement, expected;
    };
    const std::vector<Case> cases = {
        {"a.b.c", ".", "..", "a..b..c"},  {"aaaa", "aa", "a", "aa"},
        {"%l%l", "%l", "300", "300300"},  {"abc", "x", "y", "abc"},
        {"Abc abc", "abc", "X", "Abc X"}, {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// Tokens are trimmed. A trailing delimiter adds no token, but a leading or doubled one adds an
// empty token. Blank text gives one empty token, while empty text gives none and returns false.
TEST(SplitTokens, ReadsLikeALineReader) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"id", {"id"}},
        {"id; low", {"id", "low"}},
        {"id;low;", {"id", "low"}},
        {";x", {"", "x"}},
        {"id;;low", {"id", "", "low"}},
        {";", {""}},
        {"   ", {""}},
        {" ; ", {"", ""}},
        {";;", {"", ""}},
    };
    for (const Case& c : cases) {
        // Seeded with "stale" to show that the output is replaced and not appended to.
        Tokens tokens{"stale"};
        EXPECT_EQ(SplitTokens(c.text, ';', tokens), !c.tokens.empty()) << c.text;
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

// Each WordSpan is a byte offset and a length. '_', '-', blanks and brackets split words, but a
// stray byte and vertical tab do not, so "caf\xE9\vX" is one 6-byte word. When there is no word
// the result is false and the vector is left empty.
TEST(FindWords, FindsMaximalRunsOfWordCharacters) {
    std::vector<WordSpan> words;
    ASSERT_TRUE(FindWords("HELLO_world-2005 (final)", words));
    EXPECT_EQ(words, (std::vector<WordSpan>{{0, 5}, {6, 5}, {12, 4}, {18, 5}}));
    ASSERT_TRUE(FindWords("caf\xE9\vX", words));
    EXPECT_EQ(words, (std::vector<WordSpan>{{0, 6}}));
    EXPECT_FALSE(FindWords("___", words));
    EXPECT_TRUE(words.empty());
    EXPECT_FALSE(FindWords("", words));
    EXPECT_FALSE(FindWords(" .,;", words));
}

// Leading whitespace, vertical tab included, is skipped, and a sign is accepted. Negative values
// wrap modulo 2^32: "-1" gives 4294967295 and "-4294967295" gives 1. Values beyond 32 bits, or
// input with no digits, give 0, and reading stops at the first non-digit.
TEST(ParseUnsigned, ReadsLikeFormattedInput) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"12", 12},
        {"007", 7},
        {"3rd", 3},
        {"x", 0},
        {"-1", 4294967295u},
        {"99999999999", 0},
        {"", 0},
        {"  +42", 42},
        {"4294967295", 4294967295u},
        {"4294967296", 0},
        {"-4294967295", 1},
        {"- 5", 0},
        {"+", 0},
        {"\v7", 7},
        {"1 2", 1},
        {"00000000000000000009", 9},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseUnsigned(text), expected) << text;
}

// Base 16 takes an optional "0x" or "0X" prefix. "0x" alone or "0xg" still succeeds with 0. The
// call fails when no digit is read ("HEX" in base 16, "8" in base 8) or when the value exceeds 32
// bits. In base 10, "0x10" stops at 'x' and gives 0.
TEST(ReadUnsigned, ReadsEachBase) {
    struct Case {
        std::string text;
        unsigned base;
        bool read;
        std::uint32_t value;
    };
    const std::vector<Case> cases = {
        {"ff", 16, true, 255},
        {"0xfe", 16, true, 254},
        {"0XFE", 16, true, 254},
        {"0x", 16, true, 0},
        {"0xg", 16, true, 0},
        {"-ff", 16, true, 4294967041u},
        {"ffffffff", 16, true, 4294967295u},
        {"100000000", 16, false, 0},
        {"DEC", 16, true, 0xdec},
        {"HEX", 16, false, 0},
        {"10", 8, true, 8},
        {"8", 8, false, 0},
        {"17x", 8, true, 15},
        {"0x10", 10, true, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 0;
        EXPECT_EQ(ReadUnsigned(c.text, c.base, value), c.read) << c.text << " base " << c.base;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text << " base " << c.base;
        }
    }
}

}  // namespace
