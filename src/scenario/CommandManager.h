#pragma once

// The script commands: one shared command object per tag, found by the tag's exact name (case
// matters). Command classes register (tag, factory) during static initialisation; the manager
// builds its table from those registrations once at start-up. The first registration of a tag
// wins. A tag without a command is skipped by the executor.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/Element.h"
#include "scenario/ScenarioState.h"
#include "utility/Singleton.h"

namespace Scenario {

class IScenarioScene;

class ScriptCommand {
public:
    virtual ~ScriptCommand() = default;
    // Carries out the element on the story screen (null when the scene is no story screen);
    // returns the id of the state that is current next.
    virtual int Execute(IScenarioScene* scene, Element& element) = 0;
};

using CommandFactory = ScriptCommand* (*)();

// The tags of the script language and the command class that carries out each.
struct CatalogueEntry {
    std::string_view tag;
    std::string_view className;
};
const std::array<CatalogueEntry, 48>& CommandCatalogue();

class CommandManager : public Utility::Singleton<CommandManager> {
public:
    CommandManager() = default;
    ~CommandManager() override { ReleaseCommands(); }

    // During static initialisation, once per command class.
    static void RegisterCommand(const std::string& tag, CommandFactory factory);
    // The registry file the registrations went to (empty when none happened).
    static std::string RegistryFilePath();

    // Builds the table from every registration, in order; a tag already in the table keeps its
    // command and the later factory is not called.
    void CreateCommands();
    // Adds one command unless the tag has one (tests and programs that build their own table).
    bool AddCommand(const std::string& tag, std::unique_ptr<ScriptCommand> command);
    void ReleaseCommands() { commands_.clear(); }

    // The command of a tag, or null.
    ScriptCommand* Find(const std::string& tag) const;
    std::vector<std::string> Tags() const;
    std::size_t Count() const { return commands_.size(); }

private:
    std::map<std::string, std::unique_ptr<ScriptCommand>> commands_;
};

struct CommandRegistration {
    CommandRegistration(const char* tag, CommandFactory factory) { CommandManager::RegisterCommand(tag, factory); }
};

}  // namespace Scenario

// Registers a command class for a tag: ZANDREL_COMMAND("pb", PBCommand) at namespace scope of
// the class's source file.
#define ZANDREL_COMMAND_CONCAT2(a, b) a##b
#define ZANDREL_COMMAND_CONCAT(a, b) ZANDREL_COMMAND_CONCAT2(a, b)
#define ZANDREL_COMMAND(tag, Class)                                                                         \
    static const ::Scenario::CommandRegistration ZANDREL_COMMAND_CONCAT(commandRegistration_, __LINE__)( \
        tag, []() -> ::Scenario::ScriptCommand* { return new Class(); })
