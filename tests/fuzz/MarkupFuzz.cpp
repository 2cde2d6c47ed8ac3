// Message text with markup: split into text and tags, every tag's attributes parsed.

#include <map>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "objects/TextMarkup.h"

ZANDREL_FUZZ_TARGET(Markup)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& token : Objects::TokenizeText(text)) {
        std::map<std::string, std::string> attributes;
        Objects::ParseTagAttributes(attributes, token);
    }
}
