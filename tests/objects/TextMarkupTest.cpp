#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <random>

#include <map>
#include <string>
#include <vector>

#include "objects/TextMarkup.h"

namespace {

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenizeTextTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTextTable, CutsTagsAndLetters)
{
    EXPECT_EQ(Objects::TokenizeText(GetParam().text), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, TokenizeTextTable,
    ::testing::Values(
        TokenCase{"Empty", "", {}},
        TokenCase{"LineBreak", "A<br>B", {"A", "br", "B"}},
        TokenCase{"JapaneseLetters", "あい<br>漢字", {"あ", "い", "br", "漢", "字"}},
        TokenCase{"HeroineNameIsLetters", "%name%さん", {"%", "n", "a", "m", "e", "%", "さ", "ん"}},
        TokenCase{"FamilyNameIsLetters", "%family%", {"%", "f", "a", "m", "i", "l", "y", "%"}},
        TokenCase{"RubyPair", "<ruby value=\"かんじ\">漢字</ruby>",
                  {"ruby value=\"かんじ\"", "漢", "字", "/ruby"}},
        TokenCase{"ColorPair", "<color value=\"0xFF0000\">赤</color>",
                  {"color value=\"0xFF0000\"", "赤", "/color"}},
        TokenCase{"QuotedCloseBracket", "<ruby value=\"a>b\">x", {"ruby value=\"a>b\"", "x"}},
        TokenCase{"UnknownTagIsOneToken", "<wave>あ", {"wave", "あ"}},
        TokenCase{"EmptyBracketsAreLetters", "<>", {"<", ">"}},
        TokenCase{"EmptyQuotesAreNoTag", "<a \"\">", {"<", "a", " ", "\"", "\"", ">"}},
        TokenCase{"UnclosedTagIsLetters", "<あb", {"<", "あ", "b"}},
        TokenCase{"CloseOnlyInsideOpenQuote", "<a \"b>", {"<", "a", " ", "\"", "b", ">"}},
        TokenCase{"LazyTagEndsAtFirstBracket", "<a>b>", {"a", "b", ">"}},
        TokenCase{"TruncatedSequenceIsOneByteEach", std::string("a\xE3\x81", 3), {"a", "\xE3", "\x81"}},
        TokenCase{"FourByteLetter", "\xF0\x9F\x8C\xB8!", {"\xF0\x9F\x8C\xB8", "!"}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(ReadTag, MovesThePositionPastTheTagOnlyOnAMatch)
{
    const std::string text = "ab<br>c<d";
    std::size_t position = 0;
    std::string token = "unchanged";
    EXPECT_FALSE(Objects::ReadTag(text, position, token));
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(token, "unchanged");

    position = 2;
    ASSERT_TRUE(Objects::ReadTag(text, position, token));
    EXPECT_EQ(token, "br");
    EXPECT_EQ(position, 6u);

    position = 7;
    EXPECT_FALSE(Objects::ReadTag(text, position, token));
    EXPECT_EQ(position, 7u);
    position = text.size();
    EXPECT_FALSE(Objects::ReadTag(text, position, token));
}

TEST(ReadTag, LongUnclosedTextStaysLetters)
{
    // Every "<" searches to the end of the text; the result must still be one token per letter.
    std::string text(20000, 'x');
    text[0] = '<';
    text[5000] = '"';
    const auto tokens = Objects::TokenizeText(text);
    EXPECT_EQ(tokens.size(), text.size());
}

// The tag rule as a pattern, the way it is written down: the reader walks it by hand in one pass,
// and must find exactly the tags the pattern finds.
std::vector<std::string> TokenizeWithPattern(const std::string& text)
{
    static const boost::regex tag(R"re(^<("[^"]+"|[^"])+?>)re");
    std::vector<std::string> tokens;
    std::size_t position = 0;
    while (position < text.size()) {
        boost::smatch match;
        if (text[position] == '<' &&
            boost::regex_search(text.begin() + static_cast<std::ptrdiff_t>(position), text.end(), match, tag,
                                boost::match_continuous)) {
            tokens.push_back(match.str(0).substr(1, match.length(0) - 2));
            position += static_cast<std::size_t>(match.length(0));
        } else {
            tokens.push_back(text.substr(position, 1));  // the alphabet below is single-byte
            ++position;
        }
    }
    return tokens;
}

TEST(ReadTag, FindsExactlyWhatTheTagPatternFinds)
{
    const char alphabet[] = {'<', '>', '"', 'a', ' ', '\n', '='};
    std::mt19937 random(20261214);
    // One tokenizer for every text, longer and shorter ones in turn: nothing of a text carries
    // over into the next.
    Objects::TextTokenizer reused;
    std::vector<std::string> tokens{"left over"};
    for (int round = 0; round < 4000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        const std::vector<std::string> expected = TokenizeWithPattern(text);
        ASSERT_EQ(Objects::TokenizeText(text), expected) << "text: [" << text << "]";
        reused.Tokenize(text, tokens);
        ASSERT_EQ(tokens, expected) << "text: [" << text << "]";
    }
}

TEST(ReadTag, ManyUnclosedBracketsStayLettersInOnePass)
{
    // Each "<" used to search to the end of the text (seconds for tens of thousands of them);
    // the figures are in bench/. Here: the result, with quotes that pair up differently per start.
    std::string text;
    for (int i = 0; i < 40000; ++i) text += i % 7 == 3 ? "\"<" : "<";
    const auto tokens = Objects::TokenizeText(text);
    EXPECT_EQ(tokens.size(), text.size());
    text += ">";
    EXPECT_EQ(Objects::TokenizeText(text).size(), 1u);  // the first "<" now opens one long tag
}

struct AttributeCase {
    const char* name;
    std::string text;
    std::map<std::string, std::string> attributes;
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class ParseTagAttributesTable : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ParseTagAttributesTable, ReadsNameValuePairs)
{
    std::map<std::string, std::string> attributes;
    Objects::ParseTagAttributes(attributes, GetParam().text);
    EXPECT_EQ(attributes, GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, ParseTagAttributesTable,
    ::testing::Values(
        AttributeCase{"FirstValueOfANameStays", "a=\"1\" b=\"2\" a=\"3\"", {{"a", "1"}, {"b", "2"}}},
        AttributeCase{"PairsWithoutBlank", "a=\"1\"b=\"2\"", {{"a", "1"}, {"b", "2"}}},
        AttributeCase{"TagNameJoinsFirstName", "ruby value=\"かんじ\"", {{"ruby value", "かんじ"}}},
        AttributeCase{"BlanksAroundEquals", "  x  =  \"y z\" ", {{"x", "y z"}}},
        AttributeCase{"NoPairs", "br", {}},
        AttributeCase{"EmptyValueIsNoPair", "a=\"\"", {}},
        // A value runs to the next quote past its first letter, even into the next pair.
        AttributeCase{"ValueRunsToTheNextQuote", "a=\"\" b=\"2\"", {{"a", "\" b="}}},
        // Before a leading "=", the blank that precedes it is the name.
        AttributeCase{"BlankNameBeforeALeadingEquals", " =\"v\"", {{" ", "v"}}},
        AttributeCase{"UnclosedValue", "a=\"1 b=\"", {{"a", "1 b="}}},
        AttributeCase{"NoClosingQuoteAnywhere", "a=\"1 b=2", {}}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

TEST(ParseTagAttributes, AddsToExistingEntriesWithoutReplacingThem)
{
    std::map<std::string, std::string> attributes{{"a", "old"}};
    Objects::ParseTagAttributes(attributes, "a=\"new\" c=\"3\"");
    EXPECT_EQ(attributes, (std::map<std::string, std::string>{{"a", "old"}, {"c", "3"}}));
}

}  // namespace
