#include "scenario/Element.h"

namespace Scenario {

std::string Element::GetAttribute(const std::string& name) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

void Element::SetAttribute(const std::string& name, const std::string& value) { attributes.emplace(name, value); }

std::string Element::SerializeAttributes() const
{
    std::string text;
    for (const auto& [name, value] : attributes) text += "[" + name + "=" + value + "],";
    return text;
}

void Element::DeserializeAttributes(const std::string& text)
{
    // The pairs are searched one after the other: "[" then a name of at least one character up
    // to the first "=", then a value of at least one character up to the first "]," after it.
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t open = text.find('[', from);
        if (open == std::string::npos) return;
        // The name needs one character before its "="; the value one before "],".
        std::size_t equals = text.find('=', open + 2);
        if (equals == std::string::npos) return;
        std::size_t close = text.find("],", equals + 2);
        if (close == std::string::npos) {
            // No complete pair starts at this "[" nor at any later one.
            return;
        }
        SetAttribute(text.substr(open + 1, equals - open - 1), text.substr(equals + 1, close - equals - 1));
        from = close + 2;
    }
}

ElementPtr ElementCollector::PopFront()
{
    if (queue_.empty()) return nullptr;
    ElementPtr front = std::move(queue_.front());
    queue_.pop_front();
    return front;
}

}  // namespace Scenario
