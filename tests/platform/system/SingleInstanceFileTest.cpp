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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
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

// The id of a process that ran and is gone.
pid_t GoneProcess()
{
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    return gone;
}

// The mark a child process made before it ended; the child is left unreaped (a zombie) until
// `Reap`.
struct Unreaped {
    pid_t pid = -1;
    std::string mark;
    Unreaped()
    {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            const std::string own = Platform::SingleInstance::OwnMark();
            (void)!::write(out[1], own.data(), own.size());
            ::_exit(0);
        }
        ::close(out[1]);
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) mark.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        // Ended once its state says so.
        for (std::string stat; pid > 0 && stat.find(") Z ") == std::string::npos;)
            stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    }
    ~Unreaped()
    {
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
};

// A mark names its holder. Left by a killed copy (its process gone, or killed and not reaped yet,
// the system booted since, or its id given to another process since) it is taken over; one of a
// live copy keeps this one out, as does one of another host whatever its process (that copy may
// run there) and whatever this copy holds: flock may be kept apart on each host, and the mark is
// there for exactly the host without it. Something else in the mark's place is no lock to take.
// The lock file of an older version (no mark beside it) is only the lock file.
TEST(SingleInstanceFile, AStaleMarkIsTakenOverAndOneOfAnotherHostNever)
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
    const pid_t gone = GoneProcess();
    const long live = ::getpid();
    const Unreaped zombie;
    ASSERT_EQ(zombie.mark, MarkOf(host, zombie.pid, boot, zombie.mark.substr(zombie.mark.rfind(':') + 1)));

    struct Case {
        const char* name;
        std::string mark;  // empty: none; "file": a plain file in its place
        Outcome outcome;
        std::string reason;
        std::string holderHost;
    } cases[] = {
        {"a lock file of an older version, no mark", "", Outcome::Held, "", ""},
        {"a killed copy's", MarkOf(host, gone, boot, start), Outcome::Held, "", ""},
        {"a killed copy's not reaped yet", zombie.mark, Outcome::Held, "", ""},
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
            EXPECT_EQ(instance.AcquireFile(lock.string()), c.outcome);
            EXPECT_EQ(instance.Failure(), c.reason);
            EXPECT_EQ(instance.HolderHost(), c.holderHost);
            flockFails = 0;
            if (c.outcome == Outcome::Held) {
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
            if (c.outcome != Outcome::Held && !c.mark.empty()) expected.push_back("folder.lock.holder");
            EXPECT_EQ(left, expected) << "nothing else left beside it";
            fs::remove_all(folder.Path());
            fs::create_directories(folder.Path());
        }
    }
}

// Two copies may take the same stale mark over at once: one at a time, each through the take-over
// place beside it, and only while the stale mark still stands there. A mark the other made
// meanwhile is left in place and keeps this copy out. Copies that keep taking it over meanwhile
// make a try give up after MarkAttempts, the mark counted as held, and said in the log. A copy
// killed while it took the mark over left its mark at the take-over place, stale in turn: it goes
// the same way, each such copy costing a try. A live copy's there is waited for, and counts as
// held at the bound.
TEST(SingleInstanceFile, AMarkMadeMeanwhileIsLeftInPlaceAndKeepsThisCopyOut)
{
    TestSupport::TempFolder folder;
    const fs::path lock = folder.Path() / "folder.lock";
    const fs::path mark = lock.string() + ".holder";
    const fs::path takeOver = mark.string() + ".taking-over";
    const std::string own = Platform::SingleInstance::OwnMark();
    const std::string host = own.substr(0, own.rfind(':', own.rfind(':', own.rfind(':') - 1) - 1));
    const pid_t gone = GoneProcess();
    flockFails = ENOLCK;
    const auto left = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // Another copy (this process stands for it) takes the stale mark over between this copy's
    // judging it and its taking it over.
    fs::create_symlink(MarkOf(host, gone, "", ""), mark);
    Platform::SingleInstance::staleMarkJudgedForTesting = [&] {
        fs::remove(mark);
        fs::create_symlink(own, mark);
    };
    Platform::SingleInstance late;
    EXPECT_EQ(late.AcquireFile(lock.string()), Outcome::HeldByAnother);
    EXPECT_EQ(LinkText(mark), own) << "the other copy's mark is left in place";
    EXPECT_EQ(left(), (std::vector<std::string>{"folder.lock", "folder.lock.holder"})) << "nothing of the take-over is left";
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
    const std::string givenUp = "changed hands " + std::to_string(Platform::SingleInstance::MarkAttempts) + " times";
    Platform::SingleInstance churned;
    EXPECT_EQ(churned.AcquireFile(lock.string()), Outcome::HeldByAnother);
    EXPECT_EQ(judged, Platform::SingleInstance::MarkAttempts);
    EXPECT_EQ(churned.Failure(), "other copies keep taking " + mark.string() + " over");
    EXPECT_NE(logged.lines.find(givenUp), std::string::npos) << logged.lines;
    Platform::SingleInstance::staleMarkJudgedForTesting = nullptr;

    // A live copy taking it over this moment: waited for, and counted as held at the bound; its
    // take-over and the stale mark are left to it.
    const std::string stale = LinkText(mark);
    fs::create_symlink(own, takeOver);
    Logging::Flush();  // the same line again is written, not only counted
    logged.lines.clear();
    Platform::SingleInstance waiting;
    EXPECT_EQ(waiting.AcquireFile(lock.string()), Outcome::HeldByAnother);
    EXPECT_EQ(waiting.Failure(), "other copies keep taking " + mark.string() + " over");
    EXPECT_NE(logged.lines.find(givenUp), std::string::npos) << logged.lines;
    EXPECT_EQ(LinkText(mark), stale);
    EXPECT_EQ(LinkText(takeOver), own);

    // Copies killed while they took it over, each over the one before: their marks there go too,
    // and the stale mark is taken; one more than the tries allow counts as held.
    fs::remove(takeOver);
    constexpr int Attempts = Platform::SingleInstance::MarkAttempts;
    const auto killedTakingOver = [&](int killed) {
        std::string place = takeOver.string();
        for (int level = 0; level < killed; ++level, place += ".taking-over")
            fs::create_symlink(MarkOf(host, gone, "", "level " + std::to_string(level)), place);
    };
    killedTakingOver(Attempts - 1);
    Logging::Flush();
    logged.lines.clear();
    Platform::SingleInstance tooMany;
    EXPECT_EQ(tooMany.AcquireFile(lock.string()), Outcome::HeldByAnother);
    EXPECT_NE(logged.lines.find(givenUp), std::string::npos) << logged.lines;
    EXPECT_EQ(left().size(), 2u + Attempts - 1) << "all left as they were";
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().filename().string().find(".taking-over") != std::string::npos) fs::remove(entry.path());
    killedTakingOver(Attempts - 2);
    Platform::SingleInstance once;
    EXPECT_EQ(once.AcquireFile(lock.string()), Outcome::Held);
    EXPECT_EQ(LinkText(mark), own);
    EXPECT_EQ(left(), (std::vector<std::string>{"folder.lock", "folder.lock.holder"})) << "nothing of the take-overs is left";
    // A mark another copy took over from this holder meanwhile is that copy's: release leaves it.
    fs::remove(mark);
    fs::create_symlink(MarkOf(host, gone, "", "elsewhere"), mark);
    once.Release();
    EXPECT_EQ(LinkText(mark), MarkOf(host, gone, "", "elsewhere"));
    flockFails = 0;
}

// Copies started together over one stale mark (the judging widened, so that they take it over
// in every order): exactly one of them holds the folder in the end, its mark stands there, and
// nothing of the take-over is left. No trial ever leaves two holders, nor none.
TEST(SingleInstanceFile, CopiesTakingOneStaleMarkOverTogetherLeaveOneHolder)
{
    TestSupport::TempFolder folder;
    const fs::path lock = folder.Path() / "folder.lock";
    const fs::path mark = lock.string() + ".holder";
    const std::string own = Platform::SingleInstance::OwnMark();
    const std::string host = own.substr(0, own.rfind(':', own.rfind(':', own.rfind(':') - 1) - 1));
    const pid_t gone = GoneProcess();
    constexpr int Copies = 4;
    constexpr int Trials = 100;
    // What a copy tells: its id and whether it holds the folder.
    struct Told {
        pid_t pid;
        Outcome outcome;
    };
    // Without flock: with it, one copy would hold the lock file and the others never try the mark.
    flockFails = ENOLCK;
    {
        for (int trial = 0; trial < Trials; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            fs::create_symlink(MarkOf(host, gone, "", ""), mark);
            int go[2], told[2], done[2];
            ASSERT_EQ(::pipe(go), 0);
            ASSERT_EQ(::pipe(told), 0);
            ASSERT_EQ(::pipe(done), 0);
            std::fflush(nullptr);
            std::vector<pid_t> copies;
            for (int copy = 0; copy < Copies; ++copy) {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::close(go[1]);
                    ::close(done[1]);
                    char byte;
                    (void)!::read(go[0], &byte, 1);
                    // 20 ms between judging the mark and taking it over: every copy comes to it at once.
                    const int widened = 20;
                    Platform::SingleInstance::staleMarkJudgedForTesting = [widened] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(widened));
                    };
                    Platform::SingleInstance instance;
                    const Told said{::getpid(), instance.AcquireFile(lock.string())};
                    (void)!::write(told[1], &said, sizeof said);
                    // Held until every copy has told.
                    (void)!::read(done[0], &byte, 1);
                    instance.Release();
                    ::_exit(0);
                }
                copies.push_back(pid);
            }
            ::close(go[0]);
            ::close(go[1]);
            ::close(told[1]);
            ::close(done[0]);
            std::vector<pid_t> holders;
            int others = 0;
            Told said{};
            for (int copy = 0; copy < Copies && ::read(told[0], &said, sizeof said) == sizeof said; ++copy) {
                if (said.outcome == Outcome::Held) holders.push_back(said.pid);
                else if (said.outcome == Outcome::HeldByAnother) ++others;
            }
            EXPECT_EQ(holders.size(), 1u);
            EXPECT_EQ(others, Copies - 1);
            if (holders.size() == 1) {
                EXPECT_NE(LinkText(mark).find(":" + std::to_string(holders[0]) + ":"), std::string::npos) << LinkText(mark);
            }
            ::close(done[1]);
            ::close(told[0]);
            for (const pid_t pid : copies) ::waitpid(pid, nullptr, 0);
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(folder.Path())) left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{"folder.lock"}) << "the holder's mark went with it, and nothing else is left";
            if (HasFailure()) break;
            std::error_code ignored;
            fs::remove(mark, ignored);
        }
    }
    flockFails = 0;
}

}  // namespace
