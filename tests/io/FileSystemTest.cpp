/*
 * Tests the platform file layer that maps Windows-style names onto a case-sensitive disk: lookup
 * that ignores case in each path part, finding files added after a folder was looked in, refusing
 * FIFOs without blocking, stamps that belong to an open file, writes that use the exact name, and
 * CP932 and UTF-16 conversions. StatusOfReadInChild runs a read in a forked child so that a read
 * that blocks fails the test instead of hanging it. The last test shows a folder's listing is
 * trusted for misses once its change time is old, so adding a file must change that time before
 * the new name is found.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/TempFolder.h"
#include "platform/fs/FileSystem.h"
#include "platform/system/CodePage.h"
#include "utility/TextUtility.h"

namespace {

using TestSupport::TempFolder;

TEST(FileSystem, ResolvesWindowsNamesCaseInsensitivelyPerComponent)
{
    TempFolder root;
    root.Write("Texture/UI/Btn.png", "button");
    root.Write("Texture/Face/表情１.png", "face");
    root.Write("Scenario/Start.qv", "script");
    // The base ends in a backslash, so each case name is appended directly.
    const std::string base = root.Windows();

    struct Case {
        std::string name;
        std::string expected;  // contents, or empty when nothing may be found
    } cases[] = {
        {"Texture\\UI\\Btn.png", "button"},
        {"texture\\ui\\btn.PNG", "button"},
        {"TEXTURE\\Ui\\bTN.png", "button"},
        {"Texture/UI/Btn.png", "button"},
        {"Texture\\\\UI\\Btn.png", "button"},
        {"Texture\\FACE\\表情１.png", "face"},
        {"SCENARIO\\start.QV", "script"},
        {"Texture\\UI\\Missing.png", ""},
        {"Texture\\Nope\\Btn.png", ""},
    };
    // Backslashes and slashes, doubled separators and non-ASCII names all resolve; a miss in a
    // folder or file name finds nothing.
    for (const Case& c : cases) {
        std::string bytes;
        bool found = Platform::Fs::ReadWholeFile(base + c.name, bytes);
        // bytes is fresh each pass, so a miss must leave it empty and report not found.
        EXPECT_EQ(found, !c.expected.empty()) << c.name;
        EXPECT_EQ(bytes, c.expected) << c.name;
    }
    // A folder is found under a name in another case, but FileExists is false for it.
    EXPECT_TRUE(Platform::Fs::DirectoryExists(base + "texture\\ui"));
    EXPECT_FALSE(Platform::Fs::FileExists(base + "texture\\ui"));
}

TEST(FileSystem, FindsFilesCreatedAfterTheFolderWasIndexed)
{
    TempFolder root;
    root.Write("Sound/A.ogg", "a");
    std::string bytes;
    // The first read looks in the Sound folder; the file written afterwards still has to be found.
    ASSERT_TRUE(Platform::Fs::ReadWholeFile(root.Windows() + "sound\\a.ogg", bytes));
    root.Write("Sound/New.ogg", "new");
    EXPECT_TRUE(Platform::Fs::ReadWholeFile(root.Windows() + "sound\\NEW.ogg", bytes));
    EXPECT_EQ(bytes, "new");
    std::filesystem::remove(root.Path() / "Sound/A.ogg");
    // A removed file is no longer found, even though it was found before.
    EXPECT_FALSE(Platform::Fs::ReadWholeFile(root.Windows() + "sound\\a.ogg", bytes));
}

// What a child process returns from `read`: its exit status, or -1 when it was still blocked
// after a bound far beyond any read (then it is killed). The bound only keeps a broken reader
// from hanging the test; it measures nothing.
int StatusOfReadInChild(const std::function<bool()>& read)
{
    const pid_t pid = fork();
    // The child exits with 1 if the read succeeded and 0 if it was refused.
    if (pid == 0) _exit(read() ? 1 : 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A child ended by a signal gives 128, which no successful or refused read produces.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child still running after 60 seconds is killed and reaped, and -1 is returned.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A FIFO put in a player's folder under a slot picture's name: every read refuses it at once
// instead of waiting for good for a writer that never comes.
TEST(FileSystem, AFifoIsRefusedWithoutWaiting)
{
    TempFolder root;
    // A FIFO with no writer; opening it to read would normally wait for one.
    ASSERT_EQ(mkfifo((root.Path() / "00.qvei").c_str(), 0600), 0);
    const std::string fifo = root.Windows() + "00.qvei";
    struct Case {
        const char* what;
        std::function<bool()> read;
    } cases[] = {
        {"read whole", [&] { std::string bytes; return Platform::Fs::ReadWholeFile(fifo, bytes); }},
        {"copy", [&] { return Platform::Fs::CopyFile(fifo, root.Windows() + "01.qvei"); }},
        {"open", [&] { Platform::Fs::ReadOnlyFile file; return file.Open(fifo); }},
    };
    // Status 0 means each way of reading refused the FIFO and the child ended by itself.
    for (const Case& c : cases) ASSERT_EQ(StatusOfReadInChild(c.read), 0) << c.what << ": refused, without blocking";
    std::string bytes;
    EXPECT_FALSE(Platform::Fs::ReadWholeFile(fifo, bytes));
    // The refusal is reported as EINVAL through LastErrorText.
    EXPECT_EQ(Platform::Fs::LastErrorText(), std::strerror(EINVAL));

    root.Write("01.qvei", "picture");
    ASSERT_TRUE(Platform::Fs::ReadWholeFile(root.Windows() + "01.qvei", bytes)) << "a regular file reads as before";
    EXPECT_EQ(bytes, "picture");
}

// The stamp of a file held open is the file's own: a file renamed over its name since is another.
TEST(FileSystem, AnOpenFilesStampStaysItsOwnWhenItsNameIsReplaced)
{
    TempFolder root;
    root.Write("s.qv", "first");
    const std::string name = root.Windows() + "S.QV";
    Platform::Fs::ReadOnlyFile file;
    // "S.QV" reaches s.qv through the case-insensitive lookup.
    ASSERT_TRUE(file.Open(name));
    Platform::Fs::FileStamp held, named;
    ASSERT_TRUE(file.Stamp(held));
    ASSERT_TRUE(Platform::Fs::StampOf(name, named));
    EXPECT_EQ(held, named);
    root.Write("s.new", "second");
    // The rename puts another file under the name while the first is still held open.
    std::filesystem::rename(root.Path() / "s.new", root.Path() / "s.qv");
    ASSERT_TRUE(Platform::Fs::StampOf(name, named));
    Platform::Fs::FileStamp again;
    ASSERT_TRUE(file.Stamp(again));
    // The open file's stamp stays the same, while the stamp taken by name now differs from it.
    EXPECT_EQ(again, held);
    EXPECT_NE(named, held) << "same size, another file";
    file.Close();
    // A closed file has no stamp to give.
    EXPECT_FALSE(file.Stamp(again));
}

TEST(FileSystem, WritesGoToTheExactName)
{
    TempFolder root;
    root.Write("Save/Keep.txt", "old");
    // The write creates "keep.txt" beside "Keep.txt" instead of reusing the existing name in
    // another case.
    ASSERT_TRUE(Platform::Fs::WriteWholeFile(root.Windows() + "Save\\keep.txt", "new", 3));
    EXPECT_EQ(root.Read("Save/Keep.txt"), "old");
    EXPECT_EQ(root.Read("Save/keep.txt"), "new");
    // Given the exact existing name, ReplaceWholeFile overwrites that file.
    ASSERT_TRUE(Platform::Fs::ReplaceWholeFile(root.Windows() + "Save\\Keep.txt", "replaced", 8));
    EXPECT_EQ(root.Read("Save/Keep.txt"), "replaced");
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(root.Path() / "Save")) files += entry.is_regular_file();
    // Two files mean Keep.txt and keep.txt only.
    EXPECT_EQ(files, 2) << "no temporary file left beside the replaced one";
}

TEST(CodePage, RoundTripsTheCharactersWhoseMappingDiffers)
{
    struct Case {
        const char* utf8;
        std::string cp932;
    } cases[] = {
        {"\\", "\x5C"},
        {"～", "\x81\x60"},
        {"①", "\x87\x40"},
        {"表", "\x95\x5C"},
        {"ｱｲｳ", "\xB1\xB2\xB3"},
        {"メイリオ22", "\x83\x81\x83\x43\x83\x8A\x83\x49" "22"},
    };
    for (const Case& c : cases) {
        // Each case converts both ways and must come back unchanged.
        EXPECT_EQ(Platform::Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Platform::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
    // A character with no CP932 form becomes "?".
    EXPECT_EQ(Platform::Utf8ToCp932("a😀b"), "a?b");
    // A lead byte with nothing after it becomes U+FFFD, the Unicode replacement character.
    EXPECT_EQ(Platform::Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD") << "a cut double-byte character";
}

TEST(CodePage, MeasuresTextInCp932Bytes)
{
    // "表" counts 2 bytes and "ｱ", "\" and "a" one each: 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(Utility::Cp932ByteLength("表ｱ\\a"), 5u);
    EXPECT_EQ(Utility::Cp932ByteLength("あいうえお"), 10u);
    EXPECT_EQ(Utility::Cp932ByteLength(""), 0u);
    EXPECT_TRUE(Utility::IsCp932SingleByte(U'a'));
    EXPECT_TRUE(Utility::IsCp932SingleByte(U'ｱ'));
    EXPECT_FALSE(Utility::IsCp932SingleByte(U'表'));
    EXPECT_FALSE(Utility::IsCp932SingleByte(U'～'));
}

TEST(CodePage, ConvertsUtf16)
{
    std::u16string wide = Utility::StringToWide("表😀a");
    // The emoji takes a surrogate pair, so three characters make four UTF-16 units.
    EXPECT_EQ(wide.size(), 4u);
    EXPECT_EQ(Utility::WideToString(wide), "表😀a");
    EXPECT_EQ(Utility::WideToString(u""), "");
    // Conversion stops at the embedded zero.
    EXPECT_EQ(Utility::WideToString(std::u16string(u"ab\0cd", 5)), "ab");
}

}  // namespace

namespace {

TEST(FileSystem, FindsFilesAddedToAFolderListedLongBefore)
{
    TempFolder root;
    root.Write("Voice/a.ogg", "a");
    // Make the folder's last change old, so its listing is trusted for misses.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // An hour-old change time makes the layer trust the folder's listing for misses.
    std::filesystem::last_write_time(root.Path() / "Voice", old);
    std::string bytes;
    EXPECT_FALSE(Platform::Fs::ReadWholeFile(root.Windows() + "VOICE\\b.ogg", bytes));
    root.Write("Voice/B.ogg", "b");  // changes the folder's time
    // Writing B.ogg changes the folder's time, so the earlier miss is not trusted any more and the
    // new name is found.
    EXPECT_TRUE(Platform::Fs::ReadWholeFile(root.Windows() + "VOICE\\b.ogg", bytes));
    EXPECT_EQ(bytes, "b");
}

}  // namespace
