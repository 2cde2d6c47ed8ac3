// The lock file of a folder that one copy of the program may write: one holder at a time, in
// this process and across processes, also when the file may only be read; a lock that cannot be
// taken is a failure with its reason, never a lock held: a folder, a link (to nothing, or to a
// file elsewhere, which is never followed) or a FIFO in the file's place. Where no lock can be
// had at all (a file system without locks, a folder no file may be made in) that is said apart.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/system/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

// What the system's flock says, unless a test has it fail with `flockFails`: this program's own
// flock stands in for the C library's, for the code under test too.
namespace {
int flockFails = 0;
}

extern "C" int flock(int fd, int operation)
{
    if (flockFails != 0 && (operation & LOCK_EX) != 0) {
        errno = flockFails;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace {

namespace fs = std::filesystem;
using Outcome = Platform::SingleInstance::Outcome;

using TestSupport::InChild;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file holding "someone else's", with the given mode.
void WriteMode(const fs::path& file, mode_t mode)
{
    std::ofstream(file) << "someone else's";
    ::chmod(file.c_str(), mode);
}

// The outcome of a try for the lock in a child process, as another account when `unprivileged`;
// `reason` receives the failure (through a file in the temporary folder).
Outcome TryInChild(const fs::path& lock, bool unprivileged, std::string* reason = nullptr)
{
    const fs::path said = fs::temp_directory_path() / ("zandrel-lock-reason-" + std::to_string(::getpid()));
    const int status = InChild(
        [&] {
            Platform::SingleInstance instance;
            const Outcome outcome = instance.AcquireFile(lock.string());
            if (outcome == Outcome::Held && !instance.Held()) return 99;
            std::FILE* out = std::fopen(said.c_str(), "w");
            if (out != nullptr) {
                std::fputs(instance.Failure().c_str(), out);
                std::fclose(out);
            }
            return static_cast<int>(outcome);
        },
        unprivileged);
    if (reason != nullptr) *reason = ReadText(said);
    fs::remove(said);
    return static_cast<Outcome>(status);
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
        // The test's files belong to this account: another one may only read those that others
        // may read.
        {"a FIFO that may only be read", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0444), 0); },
         "a FIFO stands in its place", true},
        {"a file that may not be read either", [](const fs::path& lock) { WriteMode(lock, 0); }, "Permission denied", true},
        {"a link to a file that may only be read",
         [&](const fs::path& lock) {
             WriteMode(other, 0444);
             fs::create_symlink(other, lock);
         },
         "a symbolic link stands in its place", true},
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

namespace {

// A lock needs no write access: a lock file another account may only read (restored from a
// backup, copied from read-only media) is locked read-only, in a folder that account may write
// or not, and still keeps a second holder out, read-only or not. Where no file may be made at
// all there is nothing to lock: no lock is had, and nothing is made.
TEST(SingleInstanceFile, AFileThatMayOnlyBeReadIsLockedReadOnly)
{
    TestSupport::TempFolder root;
    struct Case {
        const char* name;
        mode_t folderMode;
        bool lockFileThere;
        Outcome outcome;
        const char* reason;
    } cases[] = {
        {"in a folder that may be written", 0777, true, Outcome::Held, ""},
        {"in a folder that may only be read", 0555, true, Outcome::Held, ""},
        {"none, in a folder that may only be read", 0555, false, Outcome::Unavailable,
         "the file cannot be made: Permission denied"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root.Path() / std::to_string(index++);
        fs::create_directory(folder);
        const fs::path lock = folder / "folder.lock";
        if (c.lockFileThere) WriteMode(lock, 0444);
        ::chmod(folder.c_str(), c.folderMode);
        std::string reason;
        EXPECT_EQ(TryInChild(lock, true, &reason), c.outcome);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(fs::exists(lock), c.lockFileThere) << "nothing made";
        ::chmod(folder.c_str(), 0755);
        if (!c.lockFileThere) continue;
        EXPECT_EQ(ReadText(lock), "someone else's") << "the file is only read";
        // Held read-only, a second read-only try does not get it; held read-write, neither does one.
        EXPECT_EQ(InChild(
                      [&] {
                          Platform::SingleInstance holder;
                          if (holder.AcquireFile(lock.string()) != Outcome::Held) return 1;
                          if (TryInChild(lock, true) != Outcome::HeldByAnother) return 2;
                          return 0;
                      },
                      true),
                  0);
        Platform::SingleInstance holder;
        ASSERT_EQ(holder.AcquireFile(lock.string()), Outcome::Held);
        EXPECT_EQ(TryInChild(lock, true), Outcome::HeldByAnother);
    }
}

// A file system that keeps no locks (a network share, a mount without them) says so from flock:
// no lock is had there, and that is said apart from a failure. One that makes flock of
// byte-range locks (NFS) refuses an exclusive lock on a file opened read-only: no lock either.
TEST(SingleInstanceFile, AFileSystemWithoutLocksIsSaidApart)
{
    TestSupport::TempFolder folder;
    ::chmod(folder.Path().c_str(), 0777);
    const fs::path writable = folder.Path() / "writable.lock";
    const fs::path readable = folder.Path() / "readable.lock";
    WriteMode(readable, 0444);
    struct Case {
        const char* name;
        int flockError;
        const fs::path& lock;
        Outcome outcome;
    } cases[] = {
        {"no locks available", ENOLCK, writable, Outcome::Unavailable},
        {"no locks supported", EOPNOTSUPP, writable, Outcome::Unavailable},
        {"a file opened read-only", EBADF, readable, Outcome::Unavailable},
        {"a file opened for writing", EBADF, writable, Outcome::Failed},
        {"another failure", EIO, writable, Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flockFails = c.flockError;
        std::string reason;
        EXPECT_EQ(TryInChild(c.lock, true, &reason), c.outcome);
        const std::string why = std::strerror(c.flockError);
        EXPECT_EQ(reason, c.outcome == Outcome::Failed ? why : "the file system keeps no locks on it: " + why);
        flockFails = 0;
    }
}

}  // namespace
