// The lock file of a folder that one copy of the program may write: one holder at a time, in
// this process and across processes; and a lock that cannot be taken is a failure with its
// reason, never a lock held: a folder, a link (to nothing, or to a file elsewhere, which is never
// followed), a FIFO in the file's place, or a folder the file cannot be made in.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/system/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Outcome = Platform::SingleInstance::Outcome;

using TestSupport::InChild;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SingleInstanceFile, OneHolderAtATimeInThisProcessAndAcrossProcesses)
{
    TestSupport::TempFolder folder;
    const std::string lock = (folder.Path() / "folder.lock").string();
    Platform::SingleInstance first;
    ASSERT_EQ(first.AcquireFile(lock), Outcome::Held);
    EXPECT_TRUE(fs::is_regular_file(lock)) << "made when missing";
    Platform::SingleInstance second;
    EXPECT_EQ(second.AcquireFile(lock), Outcome::HeldByAnother);
    EXPECT_EQ(InChild([&] { return Platform::SingleInstance().AcquireFile(lock) == Outcome::HeldByAnother ? 0 : 1; }), 0);
    first.Release();
    EXPECT_EQ(InChild([&] { return Platform::SingleInstance().AcquireFile(lock) == Outcome::Held ? 0 : 1; }), 0);
    EXPECT_EQ(second.AcquireFile(lock), Outcome::Held);
    EXPECT_TRUE(fs::exists(lock)) << "the file stays";
}

TEST(SingleInstanceFile, WhatCannotServeAsTheLockFailsWithItsReason)
{
    TestSupport::TempFolder folder;
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path other = elsewhere / "other-file";
    const fs::path missing = elsewhere / "missing";
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock)> prepare;
        std::string reason;
        bool unprivileged = false;
    } cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, "Is a directory"},
        {"a link to nothing", [&](const fs::path& lock) { fs::create_symlink(missing, lock); },
         "a symbolic link stands in its place"},
        {"a link to a file elsewhere",
         [&](const fs::path& lock) {
             std::ofstream(other) << "someone else's";
             fs::create_symlink(other, lock);
         },
         "a symbolic link stands in its place"},
        {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "a FIFO stands in its place"},
        // The test's folders belong to this account: another one may not make a file in them.
        {"a folder the file cannot be made in", [](const fs::path&) {}, "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path lock = folder.Path() / "folder.lock";
        c.prepare(lock);
        const int status = InChild(
            [&] {
                Platform::SingleInstance instance;
                const Outcome outcome = instance.AcquireFile(lock.string());
                if (outcome == Outcome::Failed && instance.Failure() == c.reason && !instance.Held()) return 0;
                std::fprintf(stderr, "  outcome %d, failure \"%s\"\n", static_cast<int>(outcome), instance.Failure().c_str());
                return 1;
            },
            c.unprivileged);
        EXPECT_EQ(status, 0) << "fails with \"" << c.reason << "\"";
        EXPECT_FALSE(fs::exists(missing)) << "no link is followed";
        if (fs::exists(other)) {
            EXPECT_EQ(ReadText(other), "someone else's");
        }
        std::error_code ignored;
        fs::remove_all(lock, ignored);
    }
}

}  // namespace
