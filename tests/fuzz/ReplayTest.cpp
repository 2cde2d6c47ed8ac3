// Every stored input that once broke a reader (tests/fuzz/inputs/<reader>/), fed again to the
// fuzz target of that reader: each is read or refused, never a crash, and under the sanitizer
// build never a memory fault, leak or undefined behaviour.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

const std::filesystem::path InputsFolder = std::filesystem::path(ZANDREL_SOURCE_DIR) / "tests" / "fuzz" / "inputs";

std::vector<std::string> Readers()
{
    std::vector<std::string> readers;
    for (const auto& entry : std::filesystem::directory_iterator(InputsFolder))
        if (entry.is_directory()) readers.push_back(entry.path().filename().string());
    std::sort(readers.begin(), readers.end());
    return readers;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, StoredInputsAreReadOrRefusedCleanly)
{
    const Fuzz::Body body = Fuzz::Find(GetParam());
    ASSERT_NE(body, nullptr) << "no fuzz target for the inputs in " << GetParam();
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(InputsFolder / GetParam()))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        body(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
