#pragma once

// Runs the queued elements of the story, each through the command of its tag, until a command
// asks for a wait. Elements of the twelve tags that take a start delay in "time" wait in the
// list of delayed commands until their time comes or the page is left; the list goes into save
// slots (table waitingcommand) and comes back from them with each delay started anew.

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "scenario/Element.h"
#include "sqlite/Connection.h"

namespace Scenario {

class ScenarioConductor;

// The tags whose "time" attribute is a start delay.
inline constexpr const char* DelayableTags[] = {"set",         "clear",       "effect", "facechange",
                                                "animation",   "camera",      "accessory", "cheekchange",
                                                "objectcolor", "se",          "bgm",    "move"};

// How much of the script one frame runs at most. A script that jumps back without anything that
// waits would otherwise hold the window for good; past any bound the rest of the queue runs in
// the next frame, as if the story had waited one frame there. Only jumps that can repeat count
// (back, or to another script): a forward jump, such as a false condition's, cannot loop.
inline constexpr int MaxElementsPerFrame = 20000;
inline constexpr int MaxJumpsPerFrame = 100;
// Bytes of script read in one frame, jumps' reading included, elements made or not.
inline constexpr std::uint64_t MaxBytesReadPerFrame = 2 * 1024 * 1024;
// Milliseconds of the engine's clock that one frame gives the script (its due delayed commands,
// then its queue), checked between elements. One element can cost milliseconds (a picture or a
// voice loaded); at 60 frames a second a frame lasts about 16, and the window needs the rest to
// draw and to answer. A page whose stage takes less still appears in one frame.
inline constexpr std::uint32_t MaxMillisecondsPerFrame = 10;
// How many frames in a row the bounds above may hold the script back, without the story waiting,
// before that is logged: a heavy page takes a frame or two, a script that never waits (a loop, a
// huge run of comments) takes every frame. About a second at 60 frames a second.
inline constexpr int RunawayFrames = 60;

class ScenarioExecutor {
public:
    struct WaitCommand {
        std::uint32_t start = 0;  // the clock when it was added
        std::uint32_t delay = 0;  // how long after start it runs
        ElementPtr element;
        std::string script;       // where the element came from, for the log; empty when restored
    };

    explicit ScenarioExecutor(ScenarioConductor* conductor) : conductor_(conductor) {}
    virtual ~ScenarioExecutor() = default;

    // Runs the conductor's front queue until a command returns another state than 1 (the rest
    // stays queued), the queue is empty (1) or the frame's bounds are reached (1, the rest stays
    // queued). A queue whose chunk the reader cut short of a page or wait line (by its own byte or
    // element bound) is followed by the next chunk in the same frame, within the frame's bounds.
    // When the bounds have held the script back RunawayFrames frames in a row without the story
    // waiting, the bound that bit is logged, once until the story waits again. The frame's time
    // counts from `frameStart` (the clock when the frame's script work began), else from now.
    int Run();
    int Run(std::uint32_t frameStart);
    // The command of the element's tag, or 1 when there is none.
    int ExecuteElement(Element* element);
    // The start delay in milliseconds: 0 for "wait", without "time" and for tags that take no
    // delay (a "time" on such a tag is logged).
    int GetDelay(const Element& element) const;
    static bool IsDelayableTag(const Element& element);
    // A new story, or one restored from a slot: a bound it meets is logged again.
    void ForgetReportedLoop()
    {
        reported_ = 0;
        heldFrames_ = 0;
    }

    // The most delayed commands kept at once: a script that delays commands in a loop without
    // a wait would otherwise pile them up, each walked every frame and written into every save.
    static constexpr std::size_t MaxWaitingCommands = 256;

    // Appends a delayed command; past MaxWaitingCommands it is refused (false), which is logged
    // once until one is accepted again.
    bool AddWaitingCommand(ElementPtr element, std::uint32_t delay, std::string script = {});
    // Runs (results ignored) and drops the delayed commands whose time has come, in order, as
    // long as the frame's time that began at `frameStart` (else now) lasts; the rest of them run
    // in the next frame (logged once until a frame runs all that are due).
    void UpdateWaitingCommands();
    void UpdateWaitingCommands(std::uint32_t frameStart);
    // Runs every delayed command now, in order, and empties the list.
    void FlushWaitingCommands();
    void ClearWaitingCommands() { waiting_.clear(); }
    std::list<WaitCommand>& WaitingCommands() { return waiting_; }
    int Count() const { return static_cast<int>(waiting_.size()); }

    // Writes the list under the slot in one transaction; false when nothing was stored.
    bool Serialize(SQLite::Connection& connection, int slotId);
    // Replaces the list by the slot's rows; false (list untouched) when the query fails.
    bool Deserialize(SQLite::Connection& connection, int slotId);

private:
    void RunWaitingCommand(WaitCommand& command);

    ScenarioConductor* conductor_;
    std::list<WaitCommand> waiting_;
    // Tags already reported as having no command, so that each is logged once.
    std::set<std::string> reportedTags_;
    // The delayed commands' time bound, logged once while it bites.
    enum Bound : unsigned { DelayedTimeBound = 1 };
    // Logs the bound's line unless it was logged since it was last cleared.
    void ReportBound(Bound bound, const std::string& line);
    // The bounds logged: cleared when a frame runs all delayed commands that are due.
    unsigned reported_ = 0;
    // Frames in a row whose script the bounds held back since the story last waited.
    int heldFrames_ = 0;
    // Set once a delayed command was refused for a full list; cleared when one is taken again.
    bool fullReported_ = false;
};

}  // namespace Scenario
