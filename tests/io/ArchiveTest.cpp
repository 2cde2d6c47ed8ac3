/*
 * Checks that the packed-archive reader, and the manager over it, find entries by their disk
 * paths, match names whatever their case, and reject a damaged archive as a whole. The fixture
 * writes a resource tree and packs two of its folders with the sample packer. It then deletes
 * those folders and loads the manager on the Windows-style resource path, so every hit must come
 * from an archive. The last test builds archives by hand: a little-endian 4-byte index size, then
 * the index with every byte complemented, then the entry data, also complemented.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ArchivePacker.h"
#include "support/TempFolder.h"
#include "debug/DebugManager.h"
#include "io/PackedFileManager.h"
#include "platform/system/CodePage.h"

namespace {

using TestSupport::TempFolder;

// Copies the bytes one to one into a string so results can be compared against literals.
std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

void PutUInt32(std::string& out, std::uint32_t v)
{
    // Writes v little-endian, low byte first: 33 gives 0x21, 0, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A resource tree packed by the sample game's packer.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.Write("Resource/Texture/UI/Btn.png", "button");
        root_.Write("Resource/Texture/Face/表情１.png", "face");
        root_.Write("Resource/Texture/Empty.png", "");
        root_.Write("Resource/Scenario/Start.qv", "script");
        root_.Write("Resource/readme.txt", "loose");
        // Each call packs one subfolder; the first test reads the texture archive back as
        // texture.kzp.
        Sample::PackFolder(root_.Path() / "Resource", "Texture");
        Sample::PackFolder(root_.Path() / "Resource", "Scenario");
        // The files now come from the archives only.
        std::filesystem::remove_all(root_.Path() / "Resource/Texture");
        std::filesystem::remove_all(root_.Path() / "Resource/Scenario");
        // Ends in a backslash so that appended relative paths form full Windows-style paths.
        resource_ = root_.Windows() + "Resource\\";
        archives_.Load(resource_);
    }
    std::string Get(const std::string& path, bool expectFound = true)
    {
        // Starts non-empty so a hit must overwrite it; the empty entry then shows the buffer is
        // cleared rather than left as '?'.
        std::vector<std::uint8_t> data{'?'};
        EXPECT_EQ(archives_.GetFile(path, data), expectFound) << path;
        return expectFound ? Bytes(data) : std::string();
    }

    TempFolder root_;
    std::string resource_;
    IO::PackedFileManager archives_;
};

TEST_F(ArchiveTest, FilesComeBackByTheirDiskPaths)
{
    EXPECT_EQ(Get(resource_ + "Texture\\UI\\Btn.png"), "button");
    EXPECT_EQ(Get("Texture\\UI\\Btn.png"), "button") << "a relative path finds the same entry";
    EXPECT_EQ(Get(resource_ + "TEXTURE\\ui\\BTN.PNG"), "button");
    EXPECT_EQ(Get(resource_ + "Texture\\Face\\表情１.png"), "face") << "a name with a 0x5C trail byte in CP932";
    EXPECT_EQ(Get(resource_ + "Texture\\Empty.png"), "") << "an empty entry is a valid, empty file";
    EXPECT_EQ(Get(resource_ + "Scenario\\Start.qv"), "script");
    // A loose file beside the archives is not served, because the manager answers only from
    // archives.
    Get(resource_ + "readme.txt", false);
    Get(resource_ + "Texture\\UI\\Missing.png", false);
    Get(resource_ + "Layout\\a.qvlay", false);
    Get("", false);
    // A path under a packed folder counts as packed even with no such entry, whatever its case; a
    // leading backslash or an unpacked folder does not.
    EXPECT_TRUE(archives_.IsPacked("Texture\\none.png"));
    EXPECT_TRUE(archives_.IsPacked("SCENARIO\\x"));
    EXPECT_FALSE(archives_.IsPacked("Layout\\a.qvlay"));
    EXPECT_FALSE(archives_.IsPacked("\\Texture"));
    // The stored names are lower case and in the content's code page.
    std::string archive = root_.Read("Resource/texture.kzp");
    // Skips the 4-byte index size; substr stops at the file's end if the archive is shorter than
    // 204 bytes.
    std::string index = archive.substr(4, 200);
    // Undoes the complement the index is stored with, so the name can be searched as plain bytes.
    for (char& c : index) c = static_cast<char>(~static_cast<unsigned char>(c));
    EXPECT_NE(index.find(Platform::Utf8ToCp932("texture/face/表情１.png")), std::string::npos);
}

TEST(Archive, ArchiveFileNamesAreMatchedWhateverTheirCase)
{
    TempFolder root;
    // On a case-sensitive file system both names exist; "Sound.KZP" sorts first because 'S' is
    // 0x53 and 's' is 0x73.
    root.Write("Sound.KZP", Sample::BuildArchive({{"sound/se/a.ogg", "ogg"}}));
    root.Write("sound.kzp", Sample::BuildArchive({{"sound/se/a.ogg", "second"}}));
    root.Write("notes.txt", "x");
    IO::PackedFileManager archives;
    archives.Load(root.Windows());
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(archives.GetFile(root.Windows() + "Sound\\SE\\A.ogg", data));
    EXPECT_EQ(Bytes(data), "ogg") << "of two archives with one key the first in name order counts";
}

TEST(Archive, DuplicateNamesServeTheFirstEntry)
{
    TempFolder root;
    // Both entries share one name, and ReadEntry must return the first.
    root.Write("texture.kzp", Sample::BuildArchive({{"texture/a.png", "first"}, {"texture/a.png", "second"}}));
    IO::PackedFile archive;
    ASSERT_TRUE(archive.Open(root.Windows() + "texture.kzp"));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(archive.ReadEntry("texture/a.png", data));
    EXPECT_EQ(Bytes(data), "first");
}

TEST(Archive, MalformedArchivesAreRejectedWhole)
{
    std::string good = Sample::BuildArchive({{"texture/a.png", "abc"}, {"texture/b.png", "defg"}});
    auto complemented = [](std::string index) {
        for (char& c : index) c = static_cast<char>(~static_cast<unsigned char>(c));
        return index;
    };
    auto withIndex = [&](std::uint32_t indexSize, const std::string& plainIndex, const std::string& data) {
        std::string file;
        PutUInt32(file, indexSize);
        return file + complemented(plainIndex) + data;
    };
    // Builds one index entry: name length, name, size, then the offset as low and high 32-bit
    // halves; claimedLength overrides the written name length. For "texture/a.png" (13 bytes) an
    // entry is 4 + 13 + 12 = 29 bytes.
    auto entry = [](const std::string& name, std::uint32_t size, std::uint32_t low, std::uint32_t high = 0,
                    std::uint32_t claimedLength = 0xFFFFFFFF) {
        std::string e;
        PutUInt32(e, claimedLength == 0xFFFFFFFF ? static_cast<std::uint32_t>(name.size()) : claimedLength);
        e += name;
        PutUInt32(e, size);
        PutUInt32(e, low);
        PutUInt32(e, high);
        return e;
    };
    auto counted = [](std::uint32_t count, const std::string& entries) {
        std::string index;
        PutUInt32(index, count);
        return index + entries;
    };
    // With the 4-byte count the index is 4 + 29 = 33 bytes, so a file's data starts at 4 + 33 =
    // 37, the offset the cases below give to well-formed entries.
    std::string one = counted(1, entry("texture/a.png", 3, 33));
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"shorter than the index size", good.substr(0, 2)},
        {"index size past the end", withIndex(5000, one, "abc")},
        {"index size too small", withIndex(2, one, "abc")},
        {"count past the index", withIndex(static_cast<std::uint32_t>(4 + 29), counted(2, entry("texture/a.png", 3, 37)), "abc")},
        {"name length past the index", withIndex(33, counted(1, entry("texture/a.png", 3, 37, 0, 0x7FFFFFF0)), "abc")},
        {"entry past the end of the file", withIndex(33, counted(1, entry("texture/a.png", 30, 37)), "abc")},
        {"offset past the end of the file", withIndex(33, counted(1, entry("texture/a.png", 1, 9999)), "abc")},
        {"offset above 4 GiB", withIndex(33, counted(1, entry("texture/a.png", 3, 37, 1)), "abc")},
    };
    TempFolder root;
    for (const Case& c : cases) {
        root.Write("texture.kzp", c.file);
        IO::PackedFile archive;
        // Each case must fail Open, leave no entries and refuse reads, so no part of a bad index
        // is kept.
        EXPECT_FALSE(archive.Open(root.Windows() + "texture.kzp")) << c.what;
        EXPECT_EQ(archive.EntryCount(), 0u) << c.what;
        std::vector<std::uint8_t> data;
        EXPECT_FALSE(archive.ReadEntry("texture/a.png", data)) << c.what;
    }
    // A well-formed archive with the same layout opens.
    root.Write("texture.kzp", withIndex(33, counted(1, entry("texture/a.png", 3, 37)), complemented("abc")));
    IO::PackedFile archive;
    ASSERT_TRUE(archive.Open(root.Windows() + "texture.kzp"));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(archive.ReadEntry("texture/a.png", data));
    EXPECT_EQ(Bytes(data), "abc");
}

TEST(Archive, AnEntryWhoseReadComesUpShortIsAMissWithALogLine)
{
    TempFolder root;
    root.Write("texture.kzp", Sample::BuildArchive({{"texture/a.png", "abc"}, {"texture/b.png", "defgh"}}));
    IO::PackedFileManager archives;
    archives.Load(root.Windows());
    // Cuts the last two bytes off after loading, so the manager's index still lists b.png; the
    // test expects b.png's read to come up short and a.png's to stay whole.
    std::filesystem::resize_file(root.Path() / "texture.kzp", std::filesystem::file_size(root.Path() / "texture.kzp") - 2);
    Debug::DebugManager log;
    // A failed read must leave the caller's buffer as it was.
    std::vector<std::uint8_t> data{'k', 'e', 'e', 'p'};
    EXPECT_FALSE(archives.GetFile("Texture\\b.png", data));
    EXPECT_EQ(Bytes(data), "keep");
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().find("PackedFile: read failed."), std::string::npos);
    // The earlier failure does not spoil the archive: the other entry still reads.
    EXPECT_TRUE(archives.GetFile("Texture\\a.png", data));
    EXPECT_EQ(Bytes(data), "abc");
}

}  // namespace
