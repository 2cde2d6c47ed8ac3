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

class ScenarioExecutor {
public:
    struct WaitCommand {
        std::uint32_t start = 0;  // the clock when it was added
        std::uint32_t delay = 0;  // how long after start it runs
        ElementPtr element;
    };

    explicit ScenarioExecutor(ScenarioConductor* conductor) : conductor_(conductor) {}
    virtual ~ScenarioExecutor() = default;

    // Runs the conductor's front queue until a command returns another state than 1 (the rest
    // stays queued) or the queue is empty (1).
    int Run();
    // The command of the element's tag, or 1 when there is none.
    int ExecuteElement(Element* element);
    // The start delay in milliseconds: 0 for "wait", without "time" and for tags that take no
    // delay (a "time" on such a tag is logged).
    int GetDelay(const Element& element) const;
    static bool IsDelayableTag(const Element& element);

    void AddWaitingCommand(ElementPtr element, std::uint32_t delay);
    // Runs (results ignored) and drops the delayed commands whose time has come.
    void UpdateWaitingCommands();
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
    ScenarioConductor* conductor_;
    std::list<WaitCommand> waiting_;
    // Tags already reported as having no command, so that each is logged once.
    std::set<std::string> reportedTags_;
};

}  // namespace Scenario
