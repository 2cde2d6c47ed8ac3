/*
 * Tests the text helpers, the Utility random generator, and RecordListFile with the
 * FactoryRegistry built on it. A record list file holds a little-endian 32-bit count, then records
 * made of a length, the name's CP932 bytes and a 32-bit value. FactoryRegistry writes its
 * registrations to such a file. Load reads the file back, resolves each value as an index into the
 * registry's own table, logs values past that table and deletes the file. Without a file, Load
 * falls back to the table in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "debug/DebugManager.h"
#include "platform/system/CodePage.h"
#include "platform/system/SystemFolders.h"
#include "utility/Random.h"
#include "utility/RecordListFile.h"
#include "utility/TextUtility.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string UInt(std::uint32_t v)
{
    std::string out;
    // Writes the lowest byte first, matching the file's little-endian integers.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

struct TempFile {
    // An empty path means the file could not be created, which the first RecordListFile test
    // checks.
    std::string path = Platform::CreateTempFile("QVe");
    ~TempFile() { std::filesystem::remove(path); }
};

TEST(TextUtility, NamesAndNumbers)
{
    EXPECT_EQ(Utility::FormatWithNumber("メイリオ", 22), "メイリオ22");
    EXPECT_EQ(Utility::AppendTwoDigits("item", 5), "item05");
    // Two digits is a minimum: 123 keeps all three.
    EXPECT_EQ(Utility::AppendTwoDigits("item", 123), "item123");
    std::pair<const char*, const char*> stems[] = {
        {"メイリオ22", "メイリオ"}, {"ab1cd22", "ab"}, {"12abc", "1"}, {"1abc", ""},
        {"abc", ""},               {"", ""},         {"ＭＳ ゴシック18", "ＭＳ ゴシック"},
    };
    for (auto [name, stem] : stems) EXPECT_EQ(Utility::StripTrailingDigits(name), stem) << name;
}

TEST(TextUtility, SplitDropsEmptyTokens)
{
    std::vector<std::string> tokens{"kept"};
    // Tokens are appended after what the vector already holds, and empty tokens between adjacent
    // delimiters are dropped.
    Utility::Split(tokens, ",a,,b,", ",");
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "a", "b"}));
    tokens.clear();
    // Each character of the delimiter string separates on its own, so ", " splits at commas and
    // spaces alike.
    Utility::Split(tokens, "page, wait  voice", ", ");
    EXPECT_EQ(tokens, (std::vector<std::string>{"page", "wait", "voice"}));
    tokens.clear();
    Utility::Split(tokens, ",,,", ",");
    EXPECT_TRUE(tokens.empty());
}

TEST(TextUtility, NoLengthLimitOnPaths)
{
    std::string longPath(600, 'a');
    longPath += "表.qved";
    // Both the UTF-8 conversion and the wide-string round trip must keep every byte of a path
    // hundreds of bytes long.
    EXPECT_EQ(Utility::StringToUtf8(longPath), longPath);
    EXPECT_EQ(Utility::WideToString(Utility::StringToWide(longPath)), longPath);
}

TEST(Random, MatchesTheRuntimeSequence)
{
    Utility::srand(1);
    std::vector<int> got;
    for (int i = 0; i < 10; ++i) got.push_back(Utility::rand());
    // Seed 1 must reproduce this fixed sequence, and re-seeding with the same value restarts the
    // sequence.
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
    Utility::srand(12345);
    int first = Utility::rand();
    Utility::srand(12345);
    EXPECT_EQ(Utility::rand(), first);
    for (int i = 0; i < 1000; ++i) {
        int v = Utility::rand();
        // Every value lies within [0, RandMax].
        ASSERT_GE(v, 0);
        ASSERT_LE(v, Utility::RandMax);
    }
}

TEST(RecordListFile, AppendAndReadBackInOrder)
{
    TempFile file;
    ASSERT_FALSE(file.path.empty());
    ASSERT_TRUE(Utility::RecordListFile::Append(file.path, "背景", 7));
    // The first append creates the file with count 1; "背景" takes 4 bytes in CP932.
    EXPECT_EQ(ReadFile(file.path), UInt(1) + UInt(4) + Platform::Utf8ToCp932("背景") + UInt(7))
        << "count, length, the name in CP932, the value";
    ASSERT_TRUE(Utility::RecordListFile::Append(file.path, "voice", 0));
    // A record with an empty name is valid and is read back like any other.
    ASSERT_TRUE(Utility::RecordListFile::Append(file.path, "", 2));
    std::vector<Utility::RecordListFile::Record> records;
    ASSERT_TRUE(Utility::RecordListFile::ReadAll(file.path, records));
    EXPECT_EQ(records, (std::vector<Utility::RecordListFile::Record>{{"背景", 7}, {"voice", 0}, {"", 2}}));
}

TEST(RecordListFile, MalformedFiles)
{
    using Records = std::vector<Utility::RecordListFile::Record>;
    // Reading stops at the first record that does not fit. Records read before it are kept, and
    // the result is false. A file with no full count, or with a count of 0, is a valid empty list.
    // A name ends at its first zero byte.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        Records records;
    } cases[] = {
        {"empty file", "", true, {}},
        {"short count", std::string("\x01\x00", 2), true, {}},
        {"count 0", UInt(0), true, {}},
        {"zero byte in a name", UInt(1) + UInt(3) + std::string("a\0b", 3) + UInt(5), true, {{"a", 5}}},
        {"count past the records", UInt(3) + UInt(1) + "a" + UInt(5), false, {{"a", 5}}},
        {"length past the end", UInt(1) + UInt(0x7FFFFFFF) + "abc", false, {}},
        {"length with the sign bit", UInt(1) + UInt(0xFFFFFFFF) + "abc", false, {}},
        {"value cut off", UInt(1) + UInt(1) + "a" + "\x05", false, {}},
        {"huge count", UInt(0xFFFFFFFF), false, {}},
    };
    for (const Case& c : cases) {
        TempFile file;
        WriteFile(file.path, c.bytes);
        Records records;
        EXPECT_EQ(Utility::RecordListFile::ReadAll(file.path, records), c.ok) << c.what;
        EXPECT_EQ(records, c.records) << c.what;
    }
}

TEST(RecordListFile, FactoryRegistryUsesIndicesIntoItsOwnTable)
{
    Utility::FactoryRegistry<std::function<int()>> registry;
    registry.Register("one", [] { return 1; });
    registry.Register("二", [] { return 2; });
    // Registration runs before the program knows it may run at all: it makes no file.
    EXPECT_TRUE(registry.Path().empty());
    ASSERT_TRUE(registry.WriteFile());
    std::string path = registry.Path();
    ASSERT_FALSE(path.empty());
    // The registry's file carries the same "QVe" prefix that TempFile passes to CreateTempFile.
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("QVe", 0), 0u);
    // A record written by someone else, pointing past the table.
    Utility::RecordListFile::Append(path, "forged", 99);

    // Constructed before Load, so the warning about the forged record lands in log.Lines().
    Debug::DebugManager log;
    auto table = registry.Load();
    // The forged record is dropped, and the table keeps the two registered entries in registration
    // order.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].first, "one");
    EXPECT_EQ(table[0].second(), 1);
    EXPECT_EQ(table[1].first, "二");
    EXPECT_EQ(table[1].second(), 2);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file is deleted once read";
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().find("unknown factory"), std::string::npos);
}

}  // namespace

namespace {

TEST(RecordListFile, RegistrationsSurviveAnUnwritableTemporaryFolder)
{
    // TMPDIR points at a missing folder so that WriteFile cannot create its file; the old value is
    // restored by hand straight after.
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/nonexistent/zandrel", 1);
    Utility::FactoryRegistry<std::function<int()>> registry;
    registry.Register("one", [] { return 1; });
    registry.Register("two", [] { return 2; });
    EXPECT_FALSE(registry.WriteFile());
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    // With no file written, Path stays empty and Load still returns the registrations held in
    // memory.
    EXPECT_TRUE(registry.Path().empty());
    auto table = registry.Load();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].first, "two");
    EXPECT_EQ(table[1].second(), 2);
}

}  // namespace
