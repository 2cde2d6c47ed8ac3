// libFuzzer target for the script-line parser: any bytes as one line, then the attribute text
// form of every element read back. Build with clang and -DZANDREL_FUZZ=ON; inputs that once
// failed are kept in corpus/ and replayed by the parser tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/ElementParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<Scenario::ElementPtr> elements;
    Scenario::ElementParser::Remarks remarks;
    Scenario::ElementParser().Parse(line, elements, &remarks);
    for (const auto& element : elements) {
        Scenario::Element copy;
        copy.DeserializeAttributes(element->SerializeAttributes());
        if (copy.attributes.size() > element->attributes.size()) __builtin_trap();
    }
    return 0;
}
