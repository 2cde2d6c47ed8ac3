#pragma once

// One script token and the first-in first-out queues that carry tokens from the script reader
// to the executor.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "utility/HexNumber.h"

namespace Scenario {

class Element {
public:
    Element() = default;
    Element(std::string tagName, int sourceLine) : tag(std::move(tagName)), line(sourceLine) {}
    virtual ~Element() = default;

    // The value, or empty text when the attribute is missing (how commands test for it).
    std::string GetAttribute(const std::string& name) const;
    // Inserts the pair; a name that is present already keeps its first value.
    void SetAttribute(const std::string& name, const std::string& value);

    // "[name=value]," for every attribute in ascending name order; "" without attributes.
    std::string SerializeAttributes() const;
    // Adds every "[name=value]," pair found in the text. The name ends at the first "=", the
    // value at the first "]," after it; a pair with an empty name or value is not one.
    void DeserializeAttributes(const std::string& text);

    std::string tag;
    std::map<std::string, std::string> attributes;
    int line = 0;
};

using ElementPtr = std::unique_ptr<Element>;

// A number as "%d" reads it: leading white space, an optional sign, digits; 0 when the text
// starts with no number, and the nearest 32-bit value when it is too large.
int ScanDecimal(std::string_view text);
// A real number as "%f" reads it, whatever the process locale ("1.5" is always one and a half):
// leading white space, an optional sign, digits with an optional point and exponent; 0 when the
// text starts with no number or with "inf" or "nan"; a number beyond the range of a double is
// held at its largest, one too close to 0 is 0.
double ScanReal(std::string_view text);

// A number as "%<width>x" reads it: the one hexadecimal reader.
using Utility::ScanHex;

class ElementCollector {
public:
    void PushBack(ElementPtr element) { queue_.push_back(std::move(element)); }
    // The front element, or null when the queue is empty.
    ElementPtr PopFront();
    const Element* Front() const { return queue_.empty() ? nullptr : queue_.front().get(); }
    std::size_t Count() const { return queue_.size(); }
    bool Empty() const { return queue_.empty(); }
    void Swap(ElementCollector& other)
    {
        if (&other != this) queue_.swap(other.queue_);
    }
    void Clear() { queue_.clear(); }
    const std::deque<ElementPtr>& Items() const { return queue_; }

private:
    std::deque<ElementPtr> queue_;
};

}  // namespace Scenario
