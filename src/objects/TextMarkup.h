#pragma once

// Inline markup of whole texts: "<br>" and other tags in angle brackets, and the name="value"
// attributes inside a tag. Texts are UTF-8; one letter is one code point.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Objects {

// Cuts a text into tokens: a tag gives its inner text ("<br>" gives "br"), every other letter
// gives one token of its own. Tokens are never empty.
std::vector<std::string> TokenizeText(std::string_view text);

// The same into `tokens` (replacing what it held), with the working storage of earlier calls
// reused: for callers that cut many texts.
class TextTokenizer {
public:
    void Tokenize(std::string_view text, std::vector<std::string>& tokens);

private:
    std::vector<std::size_t> ends_, walked_;
    std::string token_;
};

// Whether a tag starts at `position`. On success `token` is the tag's inner text and `position`
// has moved past the closing ">". A ">" inside double quotes does not close the tag.
bool ReadTag(std::string_view text, std::size_t& position, std::string& token);

// Adds the name="value" pairs of a tag's text to `attributes`; the first value of a name stays.
// Text in front of the first name (the tag's own name) becomes part of that name.
void ParseTagAttributes(std::map<std::string, std::string>& attributes, std::string_view text);

}  // namespace Objects
