// The lock file of a folder that one copy of the program may write: one holder at a time, in
// this process and across processes, also when the file may only be read; a lock that cannot be
// taken is a failure with its reason, never a lock held: a folder, a link (to nothing, or to a
// file elsewhere, which is never followed) or a FIFO in the file's place. Beside the file the
// holder's mark keeps copies apart where flock cannot (a file system without locks). Where no
// lock of any kind can be had (no flock, and a folder nothing may be made in) that is said apart.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "log/Log.h"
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
         "the file cannot be made: Permission denied; no mark can be made beside it either: Permission denied"},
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

// A file system that keeps no locks (a network share, a mount without them) says so from flock;
// one that makes flock of byte-range locks (NFS) refuses an exclusive lock on a file opened
// read-only. There the holder's mark beside the file is the lock; where no mark may be made
// either (a folder that may only be read) no lock of any kind is had, and that is said apart from
// a failure. Other refusals of flock are failures.
TEST(SingleInstanceFile, AFileSystemWithoutLocksIsHeldByTheMarkOrSaidApart)
{
    TestSupport::TempFolder root;
    struct Case {
        const char* name;
        int flockError;
        mode_t lockMode;
        mode_t folderMode;
        Outcome outcome;
        std::string reason;
    } cases[] = {
        {"no locks available", ENOLCK, 0666, 0777, Outcome::Held, ""},
        {"no locks supported", EOPNOTSUPP, 0666, 0777, Outcome::Held, ""},
        {"a file opened read-only", EBADF, 0444, 0777, Outcome::Held, ""},
        {"no locks, and a folder that may only be read", ENOLCK, 0666, 0555, Outcome::Unavailable,
         "the file system keeps no locks on it: " + std::string(std::strerror(ENOLCK)) +
             "; no mark can be made beside it either: Permission denied"},
        {"a file opened for writing", EBADF, 0666, 0777, Outcome::Failed, std::strerror(EBADF)},
        {"another failure", EIO, 0666, 0777, Outcome::Failed, std::strerror(EIO)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root.Path() / std::to_string(index++);
        fs::create_directory(folder);
        const fs::path lock = folder / "folder.lock";
        WriteMode(lock, c.lockMode);
        ::chmod(folder.c_str(), c.folderMode);
        flockFails = c.flockError;
        std::string reason;
        EXPECT_EQ(TryInChild(lock, true, &reason), c.outcome);
        EXPECT_EQ(reason, c.reason);
        if (c.outcome == Outcome::Held) {
            // Held by the mark alone: another holder, of another process or of this one, is kept
            // out until the mark goes with the lock.
            EXPECT_EQ(InChild(
                          [&] {
                              Platform::SingleInstance holder;
                              if (holder.AcquireFile(lock.string()) != Outcome::Held) return 1;
                              if (TryInChild(lock, true) != Outcome::HeldByAnother) return 2;
                              if (Platform::SingleInstance().AcquireFile(lock.string()) != Outcome::HeldByAnother) return 3;
                              holder.Release();
                              if (fs::exists(fs::symlink_status(lock.string() + ".holder"))) return 4;
                              return TryInChild(lock, true) == Outcome::Held ? 0 : 5;
                          },
                          true),
                      0);
        }
        flockFails = 0;
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(ReadText(lock), "someone else's") << "the file is only read";
    }
}

// A link's text, or empty when there is none.
std::string LinkText(const fs::path& link)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string() : target.string();
}

// The holder's mark keeps copies apart whoever among them has flock: one that had no flock (the
// locks of a network home went away, or never were on its host) keeps out one that has it, and
// the other way round.
TEST(SingleInstanceFile, ACopyWithFlockAndOneWithoutKeepEachOtherOut)
{
    TestSupport::TempFolder folder;
    const fs::path lock = folder.Path() / "folder.lock";
    const fs::path mark = lock.string() + ".holder";
    for (const int firstFlockFails : {ENOLCK, 0}) {
        SCOPED_TRACE(firstFlockFails != 0 ? "the first without flock" : "the first with flock");
        flockFails = firstFlockFails;
        Platform::SingleInstance first;
        ASSERT_EQ(first.AcquireFile(lock.string()), Outcome::Held);
        EXPECT_EQ(LinkText(mark), Platform::SingleInstance::OwnMark());
        flockFails = firstFlockFails != 0 ? 0 : ENOLCK;
        std::string reason;
        EXPECT_EQ(TryInChild(lock, false, &reason), Outcome::HeldByAnother);
        EXPECT_EQ(reason, "held by process " + std::to_string(::getpid()) + " (" + mark.string() + ")");
        flockFails = 0;
        if (firstFlockFails != 0) {
            // The copy that had flock and was refused by the mark gave its flock up again.
            const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            ::close(fd);
        }
        first.Release();
        EXPECT_FALSE(fs::exists(fs::symlink_status(mark)));
    }
}

// A host name, process id, boot and start the way a mark is written.
std::string MarkOf(const std::string& host, long pid, const std::string& boot, const std::string& start)
{
    return host + ":" + std::to_string(pid) + ":" + boot + ":" + start;
}

// A mark names its holder. Left by a killed copy (its process gone, the system booted since, or
// its id given to another process since) it is taken over; one of a live copy keeps this one out,
// as does one of another host whatever its process (that copy may run there), unless this copy
// holds the lock file, which a copy running there with locks would hold. Something else in
// the mark's place is no lock to take. The lock file of an older version (no mark beside it) is
// only the lock file.
TEST(SingleInstanceFile, AStaleMarkIsTakenOverAndOneOfAnotherHostOnlyWithTheLockFile)
{
    TestSupport::TempFolder folder;
    const fs::path lock = folder.Path() / "folder.lock";
    const fs::path mark = lock.string() + ".holder";
    // This host, boot and process as a mark names them: host:pid:boot:start.
    const std::string own = Platform::SingleInstance::OwnMark();
    const std::size_t startAt = own.rfind(':');
    const std::size_t bootAt = own.rfind(':', startAt - 1);
    const std::size_t pidAt = own.rfind(':', bootAt - 1);
    const std::string host = own.substr(0, pidAt);
    const std::string boot = own.substr(bootAt + 1, startAt - bootAt - 1);
    const std::string start = own.substr(startAt + 1);
    ASSERT_FALSE(boot.empty());
    ASSERT_FALSE(start.empty());
    // A process that ran and is gone.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const long live = ::getpid();

    struct Case {
        const char* name;
        std::string mark;  // empty: none; "file": a plain file in its place
        Outcome outcome;
        std::string reason;
        std::string holderHost;
    } cases[] = {
        {"a lock file of an older version, no mark", "", Outcome::Held, "", ""},
        {"a killed copy's", MarkOf(host, gone, boot, start), Outcome::Held, "", ""},
        {"one of an earlier boot", MarkOf(host, live, "an-earlier-boot", start), Outcome::Held, "", ""},
        {"one whose process id is another process's now", MarkOf(host, live, boot, start + "0"), Outcome::Held, "", ""},
        {"a live copy's", MarkOf(host, live, boot, start), Outcome::HeldByAnother,
         "held by process " + std::to_string(live) + " (" + mark.string() + ")", ""},
        {"another host's, its process unknown here", MarkOf("elsewhere.example", gone, "another-boot", "1"),
         Outcome::HeldByAnother, "held by process " + std::to_string(gone) + " on elsewhere.example (" + mark.string() + ")",
         "elsewhere.example"},
        {"a link that names no holder", "nothing:of:ours", Outcome::Failed,
         "a link that names no holder stands in the place of " + mark.string(), ""},
        {"a file in its place", "file", Outcome::Failed, "something other than a link stands in the place of " + mark.string(), ""},
    };
    for (const bool withFlock : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withFlock ? ", with flock" : ", without flock"));
            std::ofstream(lock) << "";
            if (c.mark == "file") std::ofstream(mark) << MarkOf(host, gone, boot, start);
            else if (!c.mark.empty()) fs::create_symlink(c.mark, mark);
            flockFails = withFlock ? 0 : ENOLCK;
            Platform::SingleInstance instance;
            // Holding the lock file, this copy knows another host's copy is gone: one running
            // there with locks would hold it.
            const bool otherHostGone = withFlock && !c.holderHost.empty();
            EXPECT_EQ(instance.AcquireFile(lock.string()), otherHostGone ? Outcome::Held : c.outcome);
            EXPECT_EQ(instance.Failure(), otherHostGone ? "" : c.reason);
            EXPECT_EQ(instance.HolderHost(), otherHostGone ? "" : c.holderHost);
            flockFails = 0;
            if (c.outcome == Outcome::Held || otherHostGone) {
                EXPECT_EQ(LinkText(mark), own) << "taken over";
            } else if (c.mark != "file") {
                EXPECT_EQ(LinkText(mark), c.mark) << "left as it was";
            }
            instance.Release();
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(folder.Path())) left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            // The mark goes with the lock; another's stays.
            std::vector<std::string> expected{"folder.lock"};
            if (c.outcome != Outcome::Held && !otherHostGone && !c.mark.empty()) expected.push_back("folder.lock.holder");
            EXPECT_EQ(left, expected) << "nothing else left beside it";
            fs::remove_all(folder.Path());
            fs::create_directories(folder.Path());
        }
    }
}

// Two copies may take the same stale mark over at once: each moves it aside under a name of its
// own and removes it only when it is still that stale mark. A mark the other made meanwhile goes
// back in its place, and keeps this copy out. Copies that keep taking it over meanwhile make a
// try give up after MarkAttempts, the mark counted as held, and said in the log.
TEST(SingleInstanceFile, AMarkTakenOverMeanwhileIsPutBackAndKeepsThisCopyOut)
{
    TestSupport::TempFolder folder;
    const fs::path lock = folder.Path() / "folder.lock";
    const fs::path mark = lock.string() + ".holder";
    const std::string own = Platform::SingleInstance::OwnMark();
    const std::string host = own.substr(0, own.rfind(':', own.rfind(':', own.rfind(':') - 1) - 1));
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    flockFails = ENOLCK;

    // Another copy (this process stands for it) takes the stale mark over between this copy's
    // judging it and its moving it aside.
    fs::create_symlink(MarkOf(host, gone, "", ""), mark);
    Platform::SingleInstance::staleMarkJudgedForTesting = [&] {
        fs::remove(mark);
        fs::create_symlink(own, mark);
    };
    Platform::SingleInstance late;
    EXPECT_EQ(late.AcquireFile(lock.string()), Outcome::HeldByAnother);
    EXPECT_EQ(LinkText(mark), own) << "the other copy's mark is back in its place";
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder.Path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), 2u) << "nothing set aside is left";
    fs::remove(mark);

    // Ever another stale mark in its place: given up at the bound.
    int judged = 0;
    fs::create_symlink(MarkOf(host, gone, "", "0"), mark);
    Platform::SingleInstance::staleMarkJudgedForTesting = [&] {
        ++judged;
        fs::remove(mark);
        fs::create_symlink(MarkOf(host, gone, "", std::to_string(judged)), mark);
    };
    struct Logged : Logging::Receiver {
        Logged() { Logging::Attach(*this); }
        ~Logged() override { Logging::Detach(*this); }
        void Receive(std::string_view text) override { lines += text; }
        std::string lines;
    } logged;
    Platform::SingleInstance churned;
    EXPECT_EQ(churned.AcquireFile(lock.string()), Outcome::HeldByAnother);
    EXPECT_EQ(judged, Platform::SingleInstance::MarkAttempts);
    EXPECT_EQ(churned.Failure(), "other copies keep taking " + mark.string() + " over");
    EXPECT_NE(logged.lines.find("changed hands " + std::to_string(Platform::SingleInstance::MarkAttempts) + " times"),
              std::string::npos)
        << logged.lines;
    Platform::SingleInstance::staleMarkJudgedForTesting = nullptr;

    // One stale mark, no other copy: taken at the first try.
    Platform::SingleInstance once;
    EXPECT_EQ(once.AcquireFile(lock.string()), Outcome::Held);
    EXPECT_EQ(LinkText(mark), own);
    // A mark another copy took over from this holder meanwhile is that copy's: release leaves it.
    fs::remove(mark);
    fs::create_symlink(MarkOf(host, gone, "", "elsewhere"), mark);
    once.Release();
    EXPECT_EQ(LinkText(mark), MarkOf(host, gone, "", "elsewhere"));
    flockFails = 0;
}

}  // namespace
