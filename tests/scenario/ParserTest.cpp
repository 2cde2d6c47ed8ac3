/*
 * Tests ElementParser on whole script lines and on its tag and attribute scanners. Describe and
 * ParseToText flatten the parsed list into one string so that each table row compares a single
 * line of text. The grammar table pins each rule with a small case. The remarks test checks what
 * Parse reports about text it did not take as written. Two seeded random tests compare the
 * hand-written scanners with Boost Perl-style patterns, over single tags and over whole lines. The
 * rest cover how attributes are stored and read back.
 */
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <random>

#include "scenario/ElementParser.h"

namespace {

using Scenario::Element;
using Scenario::ElementParser;
using Scenario::ElementPtr;

// An element written compactly: "tag{a=1,b=2}", letters as their character ("\n" as "\\n").
std::string Describe(const Element& e)
{
    // A letter element has only its value attribute, so it prints as its own character, and a line
    // end prints as "\\n"; any other element prints its tag, then its attributes in key order, as
    // the tables expect.
    if (e.tag == "letter" && e.attributes.size() == 1) return e.GetAttribute("value") == "\n" ? "\\n" : e.GetAttribute("value");
    std::string text = e.tag;
    if (!e.attributes.empty()) {
        text += "{";
        bool first = true;
        for (const auto& [k, v] : e.attributes) {
            text += (first ? "" : ",") + k + "=" + v;
            first = false;
        }
        text += "}";
    }
    return text;
}

std::string ParseToText(const std::string& line)
{
    std::vector<ElementPtr> list;
    // Parse appends to the list; a fresh list per call keeps earlier lines out.
    ElementParser().Parse(line, list);
    std::string text;
    for (const auto& e : list) text += (text.empty() ? "" : " ") + Describe(*e);
    return text;
}

// Quoted text may hold ">" and a "<" that starts no tag falls apart into letters. An empty value
// ("") fails the tag pattern, whose quoted run needs one character. Duplicate keys keep the first
// value. In "<>>" the first ">" is the tag's text, giving a tag named ">". A line whose elements
// are all tags gets no "\\n" letter.
TEST(ElementParserTest, GrammarTable)
{
    const struct {
        const char* line;
        const char* elements;
    } cases[] = {
        {"<set position=\"背景下\" object=\"bg.png\">", "set{object=bg.png,position=背景下}"},
        {"ab<pb>", "a b pb \\n"},
        {"a<b", "a < b \\n"},
        {"<se name=\"\">", "< s e   n a m e = \" \" > \\n"},
        {"<if condition=\"x>1\">", "if{condition=x>1}"},
        {"<  pb  >", "pb"},
        {"<>", "< > \\n"},
        {"<t a=\"1\" a=\"2\" b = \"3\">", "t{a=1,b=3}"},
        {"<t a=1 b=\"2\">", "t{a=1 b=2}"},
        {"＠", "name{value=}"},
        {"＠%name%", "name{value=%name%}"},
        {"ab＠X<pb>", "a b name{value=X<pb>} \\n"},
        {"<PB>", "PB"},
        {"　全角", "　 全 角 \\n"},
        {"全角　", "全 角 　 \\n"},
        {"", ""},
        {" \t \t", ""},
        {"\t<pb>  ", "pb"},
        {"a>b", "a > b \\n"},
        {"<a \"b\">", "a"},
        {"<a b=\"c\"d\"e\">", "a{b=c}"},
        {"<a b=\"c\"d\">", "< a   b = \" c \" d \" > \\n"},
        {"<x y=\"1\">z<w>", "x{y=1} z w \\n"},
        {"a\"b", "a \" b \\n"},
        {"<>>", ">"},
        {"<a\tb=\"c\">", "a{b=c}"},
    };
    // Each failing row prints the line it came from.
    for (const auto& c : cases) EXPECT_EQ(ParseToText(c.line), c.elements) << c.line;
}

// strayOpen marks a "<" read as a letter; ignoredAttributes marks tag text that is no name="value"
// pair, such as a bare word or an unquoted value.
TEST(ElementParserTest, RemarksNameWhatWasNotTakenAsWritten)
{
    const struct {
        const char* line;
        bool strayOpen;
        bool ignoredAttributes;
    } cases[] = {
        {"plain text", false, false},
        {"a<b", true, false},
        {"<se name=\"\">", true, false},
        {"<set object=\"a\" loop>", false, true},
        {"<set object=a>", false, true},
        {"<pb>", false, false},
    };
    for (const auto& c : cases) {
        std::vector<ElementPtr> list;
        ElementParser::Remarks remarks;
        ElementParser().Parse(c.line, list, &remarks);
        EXPECT_EQ(remarks.strayOpen, c.strayOpen) << c.line;
        EXPECT_EQ(remarks.ignoredAttributes, c.ignoredAttributes) << c.line;
    }
}

// The hand-written scanners give what the Perl patterns of the language give, on random lines
// made of the characters that matter.
TEST(ElementParserTest, ScannersAgreeWithThePatterns)
{
    // A tag is "<", then as few as possible of a non-empty quoted run or a non-quote character (at
    // least one), then ">".
    const boost::regex tagPattern("^<(\"[^\"]+\"|[^\"])+?>", boost::regex::perl);
    const boost::regex attributePattern("\\s*(.+?)\\s*=\\s*\"(.+?)\"", boost::regex::perl);
    // The alphabet holds only the characters the patterns treat specially, plus two letters and
    // "/".
    const char alphabet[] = {'<', '>', '"', '=', ' ', '\t', 'a', 'b', '/'};
    const boost::regex storedPattern("\\[(.+?)=(.+?)\\],", boost::regex::perl);
    const char storedAlphabet[] = {'[', ']', ',', '=', 'a', 'b'};
    // A fixed seed makes every run test the same lines.
    std::mt19937 random(20261214);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % sizeof(alphabet)]);

        std::string tag = "<" + text;
        boost::smatch match;
        // With match_continuous the pattern must match at the string's start, as MatchTag does.
        const bool expected = boost::regex_search(tag, match, tagPattern, boost::match_continuous);
        std::size_t position = 0;
        std::string tagText;
        ASSERT_EQ(ElementParser::MatchTag(tag, position, tagText), expected) << tag;
        if (expected) {
            // MatchTag leaves position just past ">" and tagText between the brackets, so the text
            // is two characters shorter than the match.
            EXPECT_EQ(position, static_cast<std::size_t>(match.length(0))) << tag;
            EXPECT_EQ(tagText, tag.substr(1, match.length(0) - 2)) << tag;
        }

        Element wanted;
        auto from = text.cbegin();
        // Each search goes on from the end of the last match, and SetAttribute keeps a key's first
        // value, so duplicate keys come out as ParseTag gives them.
        while (boost::regex_search(from, text.cend(), match, attributePattern)) {
            wanted.SetAttribute(match[1].str(), match[2].str());
            from = match[0].second;
        }
        // The leading "t " supplies a tag name, so the random text is read only as attributes.
        auto element = ElementParser::ParseTag("t " + text);
        EXPECT_EQ(element->attributes, wanted.attributes) << text;

        std::string stored;
        for (int i = 0; i < length; ++i) stored.push_back(storedAlphabet[random() % sizeof(storedAlphabet)]);
        Element pairs;
        // A stored pair is "[key=value]," with both parts lazy and non-empty, the same rule
        // DeserializeAttributes must follow.
        for (auto at = stored.cbegin(); boost::regex_search(at, stored.cend(), match, storedPattern);) {
            pairs.SetAttribute(match[1].str(), match[2].str());
            at = match[0].second;
        }
        Element restored;
        restored.DeserializeAttributes(stored);
        EXPECT_EQ(restored.attributes, pairs.attributes) << stored;
    }
}

// A whole line holds many "<": each one that starts a tag by the pattern is a tag, every other
// one a letter, wherever it stands in the line.
TEST(ElementParserTest, EveryOpenOfALineIsMatchedAsThePatternSays)
{
    const boost::regex tagPattern("^<(\"[^\"]+\"|[^\"])+?>", boost::regex::perl);
    // "<" is listed three times so that lines hold many opens, some of them nested or unclosed.
    const char alphabet[] = {'<', '<', '<', '>', '"', '"', 'a', '='};
    std::mt19937 random(20261215);
    for (int round = 0; round < 5000; ++round) {
        std::string line = "x";
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) line.push_back(alphabet[random() % sizeof(alphabet)]);
        line.push_back('x');

        std::string expected;
        bool letters = false;
        // Reference model: at each "<" the pattern is tried from there; otherwise one byte becomes
        // a letter.
        for (std::size_t at = 0; at < line.size();) {
            boost::smatch match;
            const std::string rest = line.substr(at);
            std::string piece;
            if (line[at] == '<' && boost::regex_search(rest, match, tagPattern, boost::match_continuous)) {
                piece = Describe(*ElementParser::ParseTag(rest.substr(1, match.length(0) - 2)));
                at += static_cast<std::size_t>(match.length(0));
            } else {
                piece = std::string(1, line[at++]);
                letters = true;
            }
            expected += (expected.empty() ? "" : " ") + piece;
        }
        // The parser adds the line-end letter only when the line produced letters.
        if (letters) expected += " \\n";
        ASSERT_EQ(ParseToText(line), expected) << line;
    }
}

TEST(ElementParserTest, AttributeTextFormBothWays)
{
    Element e;
    e.SetAttribute("position", "背景上");
    e.SetAttribute("object", "A");
    // Each attribute is written as "[key=value]," in key order; no attributes give an empty
    // string.
    EXPECT_EQ(e.SerializeAttributes(), "[object=A],[position=背景上],");
    EXPECT_EQ(Element().SerializeAttributes(), "");

    const struct {
        const char* text;
        std::map<std::string, std::string> attributes;
    } cases[] = {
        {"[object=A],[position=背景上],", {{"object", "A"}, {"position", "背景上"}}},
        {"[voicetarget=],", {}},
        {"[voicetarget=],[a=b],", {{"voicetarget", "],[a=b"}}},
        {"[v=x],y],", {{"v", "x"}}},
        {"[a=1],[a=2],", {{"a", "1"}}},
        {"[==v],", {{"=", "v"}}},
        {"garbage[n=v]", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Element restored;
        restored.DeserializeAttributes(c.text);
        EXPECT_EQ(restored.attributes, c.attributes) << c.text;
    }
}

TEST(ElementParserTest, SetAttributeKeepsTheFirstValueAndMissingReadsEmpty)
{
    Element e;
    e.SetAttribute("a", "1");
    e.SetAttribute("a", "2");
    // A second SetAttribute for the same key leaves the first value.
    EXPECT_EQ(e.GetAttribute("a"), "1");
    EXPECT_EQ(e.GetAttribute("b"), "");
}

TEST(ElementParserTest, MalformedBytesAreSingleLetters)
{
    std::vector<ElementPtr> list;
    // The leading two bytes form no complete character, so each is read as a letter, as is the
    // lone 0xFF byte.
    ElementParser().Parse(std::string("\xE3\x81") + "a" + "\xFF", list);
    // Five elements: four letters plus the line-end letter.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->GetAttribute("value"), "\xE3");
    EXPECT_EQ(list[1]->GetAttribute("value"), "\x81");
    EXPECT_EQ(list[2]->GetAttribute("value"), "a");
    EXPECT_EQ(list[3]->GetAttribute("value"), "\xFF");
}

}  // namespace
