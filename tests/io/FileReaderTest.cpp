/*
 * Tests the readers for resource files kept both on disk and inside one archive per top resource
 * folder: FileLoader's binary reads and its choice of source, StdioFileMediator's line reading,
 * which must give the same lines and positions from either source, script decoding from CP932, and
 * ReadResourceFile in each pack mode. The ReaderTest fixture writes each added file under Resource
 * on disk and also records it under its top folder; Pack then writes one archive per folder and
 * loads them, so files written after Pack exist only on disk. The pack value set on settings_
 * decides where later reads look.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ArchivePacker.h"
#include "support/TempFolder.h"
#include "io/FileLoader.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "io/ResourceFile.h"
#include "io/TextFileReader.h"
#include "platform/system/CodePage.h"
#include "setting/SettingManager.h"

namespace {

using TestSupport::TempFolder;

// Writes the value as four little-endian bytes of its two's-complement form: 7 gives 07 00 00 00
// and -1 gives four FF bytes.
std::string Int(std::int32_t v)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return out;
}

// A game folder with a resource tree on disk and the same tree in archives, and the settings
// manager set to a pack mode.
class ReaderTest : public ::testing::Test {
protected:
    void Add(const std::string& relative, const std::string& bytes)
    {
        root_.Write("Resource/" + relative, bytes);
        // The text before the first slash is the top folder, so "Object/a.qvobj" goes to the
        // "Object" list and later into that folder's archive.
        std::size_t slash = relative.find('/');
        std::string folder = relative.substr(0, slash);
        entries_[folder].push_back({Sample::EntryName(relative), bytes});
    }
    void Pack()
    {
        for (auto& [folder, list] : entries_) {
            // Each archive is named after its folder in lower case with ".kzp", so "Object"
            // becomes "object.kzp".
            root_.Write("Resource/" + IO::PackedFileManager::ToLower(folder) + ".kzp", Sample::BuildArchive(list));
        }
        // Load reads the archives now in the Resource folder, so it has to come after they are
        // written.
        archives_.Load(Resource());
    }
    // The Resource folder in Windows form with a trailing backslash, ready for a relative name to
    // be appended.
    std::string Resource() const { return root_.Windows() + "Resource\\"; }

    TempFolder root_;
    std::map<std::string, std::vector<Sample::ArchiveEntry>> entries_;
    IO::PackedFileManager archives_;
    Setting::SettingManager settings_;
};

TEST_F(ReaderTest, BinaryReaderPrimitives)
{
    // The file holds the pair 7 and -3; a string of length 3 holding "表" in UTF-8; lengths 0 and
    // -1; length 5 over "ab\0cd"; and finally a length of 0x7FFFFFFF with only "xy" after it.
    std::string file = Int(7) + Int(-3) + Int(3) + "表" + Int(0) + Int(-1) + Int(5) + std::string("ab\0cd", 5) +
                       Int(0x7FFFFFFF) + "xy";
    Add("Object/a.qvobj", file);
    IO::FileLoader loader;
    ASSERT_TRUE(loader.Open(Resource() + "Object\\a.qvobj"));
    std::pair<std::int32_t, std::int32_t> pair{0, 0};
    ASSERT_TRUE(loader.ReadPair(pair));
    EXPECT_EQ(pair, std::make_pair(7, -3));
    std::string text = "before";
    ASSERT_TRUE(loader.ReadString(text));
    EXPECT_EQ(text, "表");
    ASSERT_TRUE(loader.ReadString(text));
    EXPECT_EQ(text, "表") << "length 0 leaves the text as it was";
    ASSERT_TRUE(loader.ReadString(text));
    EXPECT_EQ(text, "表") << "a negative length too";
    ASSERT_TRUE(loader.ReadString(text));
    EXPECT_EQ(text, "ab") << "a zero byte cuts the text";
    EXPECT_FALSE(loader.ReadString(text)) << "a length past the end of the file";
    EXPECT_EQ(text, "ab");
    // After the failed string read, the pair and int reads fail too and leave their outputs as
    // they were.
    EXPECT_FALSE(loader.ReadPair(pair));
    EXPECT_EQ(pair, std::make_pair(7, -3));
    std::int32_t value = 0;
    EXPECT_FALSE(loader.ReadInt(value));
}

TEST_F(ReaderTest, BinaryReaderFollowsThePackSetting)
{
    Add("Object/a.qvobj", Int(1));
    Add("Layout/b.qvlay", Int(2));
    Pack();
    root_.Write("Resource/Object/disk_only.qvobj", Int(3));
    // The disk copy now holds 9 while the archive still holds 1, so the value read shows which
    // source was used.
    root_.Write("Resource/Object/a.qvobj", Int(9));  // differs from the archive's copy
    IO::FileLoader loader;
    std::int32_t v = 0;
    EXPECT_FALSE(loader.Open(""));

    // With pack 0 the loader reads from disk, including a file no archive holds.
    settings_.system.pack = 0;
    ASSERT_TRUE(loader.Open(Resource() + "Object\\a.qvobj"));
    ASSERT_TRUE(loader.ReadInt(v));
    EXPECT_EQ(v, 9);
    EXPECT_TRUE(loader.Open(Resource() + "Object\\disk_only.qvobj"));

    // With pack 1 the loader reads only from the archives.
    settings_.system.pack = 1;
    ASSERT_TRUE(loader.Open(Resource() + "Object\\a.qvobj"));
    ASSERT_TRUE(loader.ReadInt(v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(loader.Open(Resource() + "Layout\\b.qvlay"));
    ASSERT_TRUE(loader.ReadInt(v));
    EXPECT_EQ(v, 2) << "opening a second file replaces the first";
    EXPECT_FALSE(loader.Open(Resource() + "Object\\disk_only.qvobj")) << "no fall-back to disk";
    EXPECT_FALSE(loader.IsOpen());
}

TEST_F(ReaderTest, LinesAreTheSameFromDiskAndFromAnArchive)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\n", {"a"}},
        {"\n\n", {"", ""}},
        {"x", {"x"}},
        {"", {}},
        {"abc\r\n", {"abc"}},
        {"abc\r\ndef\r\n", {"abc", "def"}},
        // A carriage return alone ends a line as a line feed does.
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"abc\r\r\n", {"abc", ""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {"last\r", {"last"}},
        {std::string(65535, 'v') + "\r" + "\nu", {std::string(65535, 'v'), "u"}},
        {std::string(65536, 't') + "\rs", {std::string(65536, 't'), "s"}},
        {std::string("a\0b\nc", 5), {"a", "c"}},
        // Lines longer than a block of the disk reader, and a line end on a block's edge.
        {std::string(100000, 'x') + "\nb", {std::string(100000, 'x'), "b"}},
        {std::string(65535, 'y') + "\r\nz", {std::string(65535, 'y'), "z"}},
        {std::string(65536, 'w') + "\n" + std::string(3, '\0') + "\n", {std::string(65536, 'w'), ""}},
    };
    // Each case becomes its own file s0.qv, s1.qv and so on, both on disk and in the Scenario
    // archive.
    int n = 0;
    for (const Case& c : cases) Add("Scenario/s" + std::to_string(n++) + ".qv", c.bytes);
    Pack();
    n = 0;
    // The cases cover LF, CRLF and lone CR line ends, empty lines, a zero byte that cuts a line,
    // and line ends placed at 65535 and 65536 bytes.
    for (const Case& c : cases) {
        std::string path = Resource() + "Scenario\\s" + std::to_string(n++) + ".qv";
        IO::StdioFileMediator disk, archive;
        // The same path is opened once from each source.
        ASSERT_TRUE(disk.Open(IO::StdioFileMediator::Disk, path)) << path;
        ASSERT_TRUE(archive.Open(IO::StdioFileMediator::Archive, path)) << path;
        std::vector<std::string> fromDisk, fromArchive;
        std::string line;
        while (disk.ReadString(line)) {
            fromDisk.push_back(line);
            ASSERT_TRUE(archive.ReadString(line));
            fromArchive.push_back(line);
            // After each line both readers stand at the same offset, so a line end such as "\r\n"
            // is consumed alike, including one split across a block edge of the disk reader.
            EXPECT_EQ(disk.GetPosition(), archive.GetPosition());
        }
        // The archive reader may not yield a line the disk reader did not.
        EXPECT_FALSE(archive.ReadString(line));
        EXPECT_EQ(fromDisk, c.lines) << path;
        EXPECT_EQ(fromArchive, c.lines) << path;
        // At the end the position equals the file size, so bytes after a zero byte and trailing
        // line ends are counted as read.
        EXPECT_EQ(disk.GetPosition(), c.bytes.size());
    }
}

// A reader that keeps only the start of a line passes over the rest, from either source alike.
TEST_F(ReaderTest, ALineLimitKeepsTheStartAndPassesOverTheRest)
{
    // 200000 'a's and CRLF, then "bc" and CRLF, then five 'd's followed by a zero byte, 'e' and
    // LF.
    const std::string bytes = std::string(200000, 'a') + "\r\n" + "bc\r\n" + std::string(5, 'd') + std::string("\0e\n", 3);
    Add("Scenario/long.qv", bytes);
    Pack();
    const std::string path = Resource() + "Scenario\\long.qv";
    for (int mode : {IO::StdioFileMediator::Disk, IO::StdioFileMediator::Archive}) {
        SCOPED_TRACE(mode);
        IO::StdioFileMediator file;
        ASSERT_TRUE(file.Open(mode, path));
        std::string line;
        // Only ten characters are kept, yet the position passes the whole first line and its CRLF:
        // 200000 + 2 = 200002.
        ASSERT_TRUE(file.ReadString(line, 10));
        EXPECT_EQ(line, std::string(10, 'a'));
        EXPECT_EQ(file.GetPosition(), 200002u);
        // A limit of 0 yields an empty line but still consumes "bc\r\n".
        ASSERT_TRUE(file.ReadString(line, 0));
        EXPECT_EQ(line, "");
        // Three 'd's are kept, and the rest of that line, including the zero byte and 'e', is
        // passed over.
        ASSERT_TRUE(file.ReadString(line, 3));
        EXPECT_EQ(line, "ddd");
        EXPECT_FALSE(file.ReadString(line, 3));
        // After the last line the position is at the end of the file.
        EXPECT_EQ(file.GetPosition(), bytes.size());
    }
}

TEST_F(ReaderTest, ScriptsFollowThePackSettingAndAreConvertedFromTheCodePage)
{
    // The script is stored in CP932, as the engine's scripts are.
    Add("Scenario/start.qv", Platform::Utf8ToCp932("【紗希】「表示～」\r\n次の行\r\n"));
    Pack();
    settings_.system.pack = 1;
    // Pack 1 still reads scripts from disk; only pack 2 reads them from the archives.
    EXPECT_EQ(IO::StdioFileMediator::ScriptMode(), IO::StdioFileMediator::Disk);
    settings_.system.pack = 2;
    ASSERT_EQ(IO::StdioFileMediator::ScriptMode(), IO::StdioFileMediator::Archive);
    IO::StdioFileMediator reader;
    // The archive holds "start.qv" but "Start.qv" is asked for, so names inside archives match
    // regardless of case.
    ASSERT_TRUE(reader.Open(IO::StdioFileMediator::ScriptMode(), Resource() + "Scenario\\Start.qv"));
    std::string line;
    // ReadText converts each line from CP932 to UTF-8 and drops the CRLF.
    ASSERT_TRUE(reader.ReadText(line));
    EXPECT_EQ(line, "【紗希】「表示～」");
    ASSERT_TRUE(reader.ReadText(line));
    EXPECT_EQ(line, "次の行");
    EXPECT_FALSE(reader.ReadText(line));
    EXPECT_FALSE(reader.Open(IO::StdioFileMediator::Archive, Resource() + "Scenario\\none.qv"));
    // A failed Open leaves the mode at the one it was asked for.
    EXPECT_EQ(reader.GetMode(), IO::StdioFileMediator::Archive);
}

TEST_F(ReaderTest, ResourcesReadTheSameInEveryPackMode)
{
    Add("Texture/UI/Btn.png", "png");
    Add("Sound/SE/click.ogg", "ogg");
    Add("Scenario/start.qv", "script");
    Pack();
    // The movie is written after Pack, so no archive holds it and it can only be read from disk.
    root_.Write("Resource/Movie/op.dat", "movie");
    struct Case {
        std::string path;
        IO::ResourceKind kind;
        std::string bytes;
    } cases[] = {
        {"Texture\\UI\\Btn.png", IO::ResourceKind::Asset, "png"},
        {"Sound\\SE\\click.ogg", IO::ResourceKind::Asset, "ogg"},
        {"Scenario\\start.qv", IO::ResourceKind::Script, "script"},
        {"Movie\\op.dat", IO::ResourceKind::Movie, "movie"},
    };
    // Every case must read the same bytes under pack 0, 1 and 2, the movie included, so Movie
    // files are read from disk in every mode.
    for (int pack : {0, 1, 2}) {
        settings_.system.pack = pack;
        for (const Case& c : cases) {
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(IO::ReadResourceFile(Resource() + c.path, bytes, c.kind)) << pack << " " << c.path;
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        }
    }
}

}  // namespace
