#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "support/TempFolder.h"
#include "io/FileManager.h"
#include "io/Scrambler.h"
#include "platform/fs/FileSystem.h"
#include "setting/SettingManager.h"

namespace {

using TestSupport::TempFolder;

// The three parts are the program file, the per-user root and the temporary folder; "/var/tmp/"
// comes back as "\var\tmp\" for the Temp kind.
IO::FileManager::Locations At(const std::string& program, const std::string& userRoot = "/u/share")
{
    return {program, userRoot, "/var/tmp/"};
}

TEST(FileManager, FoldersOfEveryKind)
{
    // The program sits in a System folder and Root is the folder above that, so this path gives
    // Root "\games\Title\" and Executable "\games\Title\System\". Every folder comes back with
    // backslashes and one trailing backslash.
    IO::FileManager files(At("/games/Title/System/zandrel"));
    EXPECT_EQ(IO::FileManager::GetInstance(), &files);
    struct Case {
        int kind;
        std::string folder;
    } cases[] = {
        {IO::FileManager::Root, "\\games\\Title\\"},
        {IO::FileManager::Module, "\\games\\Title\\Module\\"},
        {IO::FileManager::Resource, "\\games\\Title\\Resource\\"},
        {IO::FileManager::Movie, "\\games\\Title\\Resource\\Movie\\"},
        {IO::FileManager::Object, "\\games\\Title\\Resource\\Object\\"},
        {IO::FileManager::Scenario, "\\games\\Title\\Resource\\Scenario\\"},
        {IO::FileManager::Sound, "\\games\\Title\\Resource\\Sound\\"},
        {IO::FileManager::Texture, "\\games\\Title\\Resource\\Texture\\"},
        {IO::FileManager::Executable, "\\games\\Title\\System\\"},
        {IO::FileManager::Temp, "\\var\\tmp\\"},
        {IO::FileManager::Layout, "\\games\\Title\\Resource\\Layout\\"},
    };
    // Streaming the kind names the failing case in the report.
    for (const Case& c : cases) EXPECT_EQ(files.GetPath(c.kind), c.folder) << c.kind;
    // Kinds past either end throw std::invalid_argument.
    EXPECT_THROW(files.GetPath(12), std::invalid_argument);
    EXPECT_THROW(files.GetPath(-1), std::invalid_argument);
}

TEST(FileManager, ProgramInTheRootFolder)
{
    // A program directly under "/" has no folder above its own, so Root stays "\" rather than
    // climbing further.
    IO::FileManager files(At("/zandrel"));
    EXPECT_EQ(files.GetPath(IO::FileManager::Root), "\\");
    EXPECT_EQ(files.GetPath(IO::FileManager::Resource), "\\Resource\\");
}

TEST(FileManager, RunningProgramFoldersEndInOneBackslash)
{
    // The default constructor takes the running test binary's own location, which differs from
    // machine to machine, so only the shape of the folder is checked.
    IO::FileManager files;
    std::string base = files.GetPath(IO::FileManager::Root);
    ASSERT_GE(base.size(), 2u);
    EXPECT_EQ(base.front(), '\\');
    EXPECT_EQ(base.back(), '\\');
    // Checking the second-to-last character catches a doubled separator at the end.
    EXPECT_NE(base[base.size() - 2], '\\');
}

TEST(FileManager, PerUserFolderIsBuiltLevelByLevel)
{
    TempFolder root;
    // The per-user root is a temporary folder, so the folders this test creates stay inside it.
    IO::FileManager files(At("/g/System/zandrel", root.Path().string()));
    Setting::SettingManager settings;
    settings.system.companyName = "Maker";
    settings.system.productName = "ゲーム";
    settings.system.version = 110;
    // The levels are company, product and the version as FormatVersionFolder writes it, so 110
    // becomes "1.1"; the non-ASCII product name is kept as UTF-8.
    std::string expected = root.Windows() + "Maker\\ゲーム\\1.1\\";
    EXPECT_EQ(files.GetPath(IO::FileManager::UserData), expected);
    // Asking for the path also creates the folders on disk.
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "Maker" / std::filesystem::u8path("ゲーム") / "1.1"));

    // Setting a disk name after the first query adds a fourth level, so the folder is rebuilt from
    // the current settings on each call.
    settings.system.diskName = "Disk2";
    EXPECT_EQ(files.GetUserDataFolder(), expected + "Disk2\\");
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "Maker" / std::filesystem::u8path("ゲーム") / "1.1" / "Disk2"));
}

TEST(FileManager, PerUserLevelsInAnotherLetterCaseAreUsedAsTheyAre)
{
    TempFolder root;
    // The company and product levels already exist in another letter case; they are matched
    // regardless of case and reused, and only the missing "1.0" level is created, so no second
    // "Maker" folder appears.
    std::filesystem::create_directories(root.Path() / "maker" / "GAME");
    IO::FileManager files(At("/g/System/zandrel", root.Path().string()));
    Setting::SettingManager settings;
    settings.system.companyName = "Maker";
    settings.system.productName = "Game";
    settings.system.version = 100;
    const std::string folder = files.GetUserDataFolder();
    EXPECT_EQ(folder, root.Windows() + "maker\\GAME\\1.0\\");
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "maker" / "GAME" / "1.0"));
    EXPECT_FALSE(std::filesystem::exists(root.Path() / "Maker"));
    // Writes go to the exact name: a save lands in the folder that exists.
    ASSERT_TRUE(Platform::Fs::WriteWholeFile(folder + "savedata.qved", "x", 1));
    EXPECT_TRUE(std::filesystem::exists(root.Path() / "maker" / "GAME" / "1.0" / "savedata.qved"));
}

TEST(FileManager, VersionLevelHasOneDecimal)
{
    // 125 / 100.0 is an exact tie; the C library rounds it to even.
    std::pair<int, const char*> cases[] = {{100, "1.0"}, {110, "1.1"}, {120, "1.2"}, {125, "1.2"},
                                           {0, "0.0"},   {5, "0.1"},   {1234, "12.3"}, {-150, "-1.5"}};
    // The version is divided by 100 and written with one decimal: 1234 gives 12.34 and so "12.3",
    // 5 gives "0.1", and -150 keeps its sign as "-1.5".
    for (auto [version, text] : cases) EXPECT_EQ(IO::FormatVersionFolder(version), text) << version;
}

TEST(Scrambler, ComplementsExactlyTheGivenBytes)
{
    // The lengths include 0 and lie on both sides of 8 and 16, so both whole multiples of those
    // sizes and leftovers are covered.
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u}) {
        // One guard byte of 0x5A on each side shows whether a write lands just before or just past
        // the range.
        std::vector<std::uint8_t> buffer(length + 2, 0x5A);
        // Multiplying by 37 and keeping 8 bits gives each position a different byte, so a swapped
        // or skipped byte would show.
        for (std::size_t i = 0; i < length; ++i) buffer[i + 1] = static_cast<std::uint8_t>(i * 37);
        std::vector<std::uint8_t> original = buffer;
        IO::InvertBytes(buffer.data() + 1, length);
        EXPECT_EQ(buffer.front(), 0x5A);
        EXPECT_EQ(buffer.back(), 0x5A);
        for (std::size_t i = 1; i <= length; ++i) EXPECT_EQ(buffer[i], static_cast<std::uint8_t>(~original[i]));
        IO::InvertBytes(buffer.data() + 1, length);
        // Complementing is its own inverse, so a second pass must restore every byte.
        EXPECT_EQ(buffer, original) << "complementing twice gives the bytes back";
    }
}

TEST(Scrambler, InvertsFilesInPlace)
{
    TempFolder root;
    root.Write("data.bin", std::string("\x00\x5A\xFF" "abc", 6));
    // The file is named in Windows form and rewritten in place, each byte complemented.
    IO::InvertFile(root.Windows() + "data.bin");
    EXPECT_EQ(root.Read("data.bin"), std::string("\xFF\xA5\x00\x9E\x9D\x9C", 6));
    // "DATA.bin" still reaches data.bin because names resolve regardless of case; the second pass
    // restores the first contents.
    IO::InvertFile(root.Windows() + "DATA.bin");
    EXPECT_EQ(root.Read("data.bin"), std::string("\x00\x5A\xFF" "abc", 6));

    root.Write("empty.bin", "");
    IO::InvertFile(root.Windows() + "empty.bin");
    EXPECT_EQ(root.Read("empty.bin"), "");

    // A missing file is left missing: no empty file is created for it.
    IO::InvertFile(root.Windows() + "missing.bin");
    EXPECT_FALSE(std::filesystem::exists(root.Path() / "missing.bin"));
}

TEST(Scrambler, WorkingCopyIsPlainAndGoesAway)
{
    TempFolder root;
    root.Write("pf.dat", std::string("\x9E\x9D", 2));
    std::string copyPath;
    {
        // The copy lives inside this block so that its destructor runs at the closing brace.
        IO::WorkingCopy copy;
        // Create writes a temporary file holding the complement of the source, so the two
        // scrambled bytes read back as "ab".
        ASSERT_TRUE(copy.Create(root.Windows() + "pf.dat"));
        copyPath = copy.Path();
        std::string bytes;
        ASSERT_TRUE(IO::ReadDiskFile(copyPath, bytes));
        EXPECT_EQ(bytes, "ab");
        // The "QVe" part of the name is what the stale-copy cleanup looks for.
        EXPECT_NE(copyPath.find("QVe"), std::string::npos);
    }
    // ResolveDiskPath gives an empty string when nothing is on disk under the name, so this shows
    // the destructor deleted the copy.
    EXPECT_TRUE(IO::ResolveDiskPath(copyPath).empty()) << "the copy is removed";
    EXPECT_EQ(root.Read("pf.dat"), std::string("\x9E\x9D", 2)) << "the scrambled file stays as it was";

    IO::WorkingCopy missing;
    // A failed Create leaves Path empty.
    EXPECT_FALSE(missing.Create(root.Windows() + "nothing.dat"));
    EXPECT_TRUE(missing.Path().empty());
}

TEST(Scrambler, StaleWorkingCopiesOfThisUserGoAndNothingElse)
{
    TempFolder temp;
    // TMPDIR is saved so it can be put back at the end; CreateTempFile and the cleanup both work
    // in that folder.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    namespace fs = std::filesystem;

    // This file belongs to this process, which is still running, so the cleanup has to keep it.
    const std::string own = IO::CreateTempFile();  // this process's: in use
    ASSERT_FALSE(own.empty());
    temp.Write("QVeStale01", "left by a killed run");
    temp.Write("QVeStale02-journal", "");
    temp.Write("notOurs.tmp", "another program's");
    temp.Write("target.txt", "kept");
    fs::create_symlink(temp.Path() / "target.txt", temp.Path() / "QVeLink");
    fs::create_directory(temp.Path() / "QVeFolder");
    // Only the superuser can give a file to another account, so that case is added only then.
    const bool administrator = ::geteuid() == 0;
    if (administrator) {
        // Another account's file; only an administrator can make one here.
        temp.Write("QVeOtherUser", "theirs");
        // Hands the file to another account so the cleanup meets a "QVe" file that is not this
        // user's.
        ASSERT_EQ(::chown((temp.Path() / "QVeOtherUser").c_str(), 65534, 65534), 0);
    }

    // Exactly two go, QVeStale01 and QVeStale02-journal: this user's regular files with the prefix
    // that no running process holds. The link, the folder, the unprefixed files, this process's
    // own file and another account's file all stay.
    EXPECT_EQ(IO::RemoveStaleWorkingCopies(), 2);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.Path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"QVeFolder", "QVeLink", "notOurs.tmp", "target.txt",
                                         fs::path(IO::ResolveDiskPath(own)).filename().string()};
    if (administrator) expected.push_back("QVeOtherUser");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // QVeLink points at target.txt, and the target's contents are unchanged.
    EXPECT_EQ(temp.Read("target.txt"), "kept") << "a link is not followed";

    // TMPDIR is restored, or removed if it was unset before, so later tests see the first
    // environment.
    if (oldTmp != nullptr) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

// Another copy of the program (a child process with the same temporary folder) holds its working
// copy, its registry file and the copy's journal while this one cleans up: all of them stay.
// Once that copy is killed, the same cleanup removes what it left.
TEST(Scrambler, FilesThatARunningCopyHoldsStayAndAKilledCopysGo)
{
    // TMPDIR is repointed before the fork, so the child inherits the same temporary folder.
    TempFolder temp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    // The scrambled source file for the child's working copy; it has no "QVe" prefix, so no
    // cleanup touches it.
    temp.Write("pf.dat", std::string("\x9E\x9D", 2));
    namespace fs = std::filesystem;
    // Returns the folder's names in sorted order, so listings taken at different times can be
    // compared directly.
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(temp.Path())) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };

    // The pipe lets the child report when its files exist, so the parent does not clean up before
    // they are there.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child acts as a second running copy of the program.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        IO::WorkingCopy copy;
        // The child makes a working copy, a temporary file that registers it as in use, and a
        // journal beside the copy; the && chain stops at the first failure and made records
        // whether all three succeeded.
        const bool made = copy.Create(IO::ToWindowsPath(temp.Path().string() + "/pf.dat")) &&
                          !IO::CreateTempFile().empty() &&
                          Platform::Fs::WriteWholeFile(copy.Path() + "-journal", "journal", 7);
        const char mark = made ? 'y' : 'n';
        // If the mark cannot be sent, the child exits at once with status 3 rather than hang.
        if (::write(ready[1], &mark, 1) != 1) ::_exit(3);
        // The child then waits for good, holding its files, until the parent kills it.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char mark = 0;
    // Blocks until the child has written its mark, so every file is in place.
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    ::close(ready[0]);
    const std::vector<std::string> held = names();
    // Four names: pf.dat, the working copy, its journal and the registry file.
    EXPECT_EQ(held.size(), 4u) << "pf.dat, the copy, its journal and the registry file";

    // The child is still running, so nothing is removed.
    EXPECT_EQ(IO::RemoveStaleWorkingCopies(), 0);
    EXPECT_EQ(names(), held) << "a running copy's files stay";

    ::kill(other, SIGKILL);
    int status = 0;
    ::waitpid(other, &status, 0);
    // The mark is checked only after the kill, so the child is reaped even if its setup failed.
    EXPECT_EQ(mark, 'y');
    // Now three go: the working copy, its journal and the registry file; pf.dat stays.
    EXPECT_EQ(IO::RemoveStaleWorkingCopies(), 3);
    EXPECT_EQ(names(), std::vector<std::string>{"pf.dat"});

    if (oldTmp != nullptr) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
