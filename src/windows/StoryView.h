#pragma once

// What the message windows see of a running story: the reading mode, the time from which the
// auto mode counts, the story screen the script runs in, and the backlog that finished pages go
// to. The story's conductor (above the windows) is one of these and drives it; message windows
// only read the mode, stamp the time when their voice ends and hand finished pages over.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace Objects {
class ObjectManager;
}

namespace Scenario {

enum ReadingMode { ReadNormal = 0, ReadAuto = 1, ReadSkipRead = 2, ReadSkipAll = 3, ReadJump = 4 };

// The story screen as its message windows reach it.
class IStoryScreen {
public:
    virtual ~IStoryScreen() = default;
    // The screen's objects (the face layers open and close with the window); may be null.
    virtual Objects::ObjectManager* GetObjectManager() = 0;
    // True while the story screen is the scene that gets input (no other screen opened over it).
    virtual bool IsCurrentScene() const = 0;
    // Empty when idle, "_diciding_" while a window button's click effect runs, then its name.
    virtual std::string& PendingButtonName() = 0;
    // The snapshot that lets the backlog jump back to the page just committed; its result is
    // the commit's.
    virtual int SaveBacklog() = 0;
};

// The conductor as its message windows see it.
class ConductorView {
public:
    virtual ~ConductorView() = default;

    bool IsSkipping() const { return readingMode == ReadSkipRead || readingMode == ReadSkipAll; }

    // Adds one finished page to the story's backlog ("%name%" is the heroine as speaker,
    // "__monologue__" the narrator); a conductor without a backlog keeps nothing.
    virtual void AddBacklogRecord(std::string_view text, std::string_view voice, std::string_view speaker,
                                  std::string_view file, int line)
    {
    }

    int readingMode = ReadNormal;
    // Written from the sound timer's thread when a voice ends, read on the window thread.
    std::atomic<std::uint32_t> waitTimeStamp{0};
    IStoryScreen* scene = nullptr;
};

}  // namespace Scenario
