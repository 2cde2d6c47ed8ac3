// The link opener as a real child process: a stand-in "xdg-open" on the PATH lists the
// descriptors it was given. It must get the standard streams only, whatever this process holds
// open (a file a library opened without close-on-exec, a held temporary file).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/LinkOpener.h"
#include "platform/system/SystemFolders.h"
#include "support/TempFolder.h"

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LinkOpenerProcess, TheOpenerInheritsNoFileOfTheProgram)
{
    TestSupport::TempFolder temp;
    const auto opener = temp.Path() / "xdg-open";
    const auto listing = temp.Path() / "fds.txt";
    temp.Write("xdg-open", "#!/bin/sh\nls -l /proc/$$/fd > '" + listing.string() + ".part' 2>&1\nmv '" +
                               listing.string() + ".part' '" + listing.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (temp.Path().string() + ":" + savedPath).c_str(), 1);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);

    // A file opened the way a library might, without close-on-exec, and a held temporary file.
    temp.Write("inherited-marker.ogg", "sound");
    const int libraryFile = ::open((temp.Path() / "inherited-marker.ogg").c_str(), O_RDONLY);
    ASSERT_GE(libraryFile, 0);
    const std::string held = Platform::CreateTempFile("QVeMarker");
    ASSERT_FALSE(held.empty());

    ASSERT_TRUE(Platform::OpenLink("https://example.org/"));
    // The opener runs on its own: wait for its listing (generously; it normally takes milliseconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(listing) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string fds = ReadText(listing);
    ASSERT_FALSE(fds.empty()) << "the opener did not run";
    EXPECT_EQ(fds.find("inherited-marker"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("QVeMarker"), std::string::npos) << fds;

    // This program's own descriptors are close-on-exec from the start.
    bool lockHeld = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (ec || target.string() != held) continue;
        lockHeld = true;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "the temporary file's lock";
    }
    EXPECT_TRUE(lockHeld);

    ::close(libraryFile);
    Platform::RemoveTempFile(held);
    setenv("PATH", savedPath.c_str(), 1);
    if (oldTmp != nullptr) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
