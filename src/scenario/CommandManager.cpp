/*
 * Builds each manager's table of command objects from the tag registrations kept in one
 * process-wide registry. RegisterCommand only forwards a tag and its factory to that registry.
 * CreateCommands then appends the registry's records to a list kept for the whole process and
 * builds one command per tag the table still lacks. The table is a map that owns every command:
 * AddCommand can fill it by hand, while Find and Tags only read it.
 */
#include "scenario/CommandManager.h"

#include "utility/RecordListFile.h"

namespace Scenario {
namespace {

Utility::FactoryRegistry<CommandFactory>& Registry()
{
    // Built on first call, so a RegisterCommand from another file's static initialiser finds it
    // ready, whatever order the files are initialised in.
    static Utility::FactoryRegistry<CommandFactory> registry;
    return registry;
}

// What the registry file held, kept for the process: the file is read once, and every later
// command manager (each engine a test program starts) builds its commands from the same records.
std::vector<std::pair<std::string, CommandFactory>>& LoadedFactories()
{
    static std::vector<std::pair<std::string, CommandFactory>> loaded;
    return loaded;
}

}  // namespace

const std::array<CatalogueEntry, 48>& CommandCatalogue()
{
    // The tag and its class name as text; the number of entries must match the 48 of the return
    // type.
    static const std::array<CatalogueEntry, 48> catalogue = {{
        {"letter", "LetterCommand"},
        {"name", "NameCommand"},
        {"monologue", "MonologueCommand"},
        {"/monologue", "MonologueEndCommand"},
        {"font", "FontCommand"},
        {"/font", "FontEndCommand"},
        {"color", "ColorCommand"},
        {"/color", "ColorEndCommand"},
        {"ruby", "RubyCommand"},
        {"/ruby", "RubyEndCommand"},
        {"pb", "PBCommand"},
        {"textbox", "TextBoxCommand"},
        {"tips", "TipsCommand"},
        {"/tips", "TipsEndCommand"},
        {"place", "PlaceCommand"},
        {"voice", "VoiceCommand"},
        {"bgm", "BgmCommand"},
        {"se", "SeCommand"},
        {"movie", "MovieCommand"},
        {"if", "IfCommand"},
        {"else", "ElseCommand"},
        {"/if", "EndIfCommand"},
        {"jump", "JumpCommand"},
        {"value", "ValueCommand"},
        {"random", "RandomCommand"},
        {"wait", "WaitCommand"},
        {"scenarioend", "ScenarioEndCommand"},
        {"test", "TestScriptCommand"},
        {"ending", "EndingCommand"},
        {"asksave", "AskSaveCommand"},
        {"select", "SelectCommand"},
        {"selectitem", "SelectItemCommand"},
        {"/selectitem", "SelectItemEndCommand"},
        {"case", "CaseCommand"},
        {"/select", "SelectEndCommand"},
        {"set", "SetCommand"},
        {"facechange", "FaceChangeCommand"},
        {"cheekchange", "CheekChangeCommand"},
        {"objectcolor", "ObjectColorCommand"},
        {"animation", "AnimationCommand"},
        {"accessory", "AccessoryCommand"},
        {"move", "MoveCommand"},
        {"camera", "CameraCommand"},
        {"clear", "ClearCommand"},
        {"effect", "EffectCommand"},
        {"eventgraphic", "EventGraphicCommand"},
        {"eventgraphicend", "EventGraphicEndCommand"},
        {"skinship", "SkinshipCommand"},
    }};
    return catalogue;
}

void CommandManager::RegisterCommand(const std::string& tag, CommandFactory factory)
{
    Registry().Register(tag, factory);
}

std::string CommandManager::RegistryFilePath() { return Registry().Path(); }

void CommandManager::CreateCommands()
{
    auto& loaded = LoadedFactories();
    // Each call appends what Load returns after the earlier records, so earlier records come first
    // in the loop below.
    for (auto& entry : Registry().Load()) loaded.push_back(std::move(entry));
    for (const auto& [tag, factory] : loaded) {
        // Earlier entries win: for ("pb", A) then ("pb", B), A is built and B is never called. A
        // tag added before by AddCommand also keeps its command.
        if (commands_.count(tag) != 0 || factory == nullptr) continue;
        // The factory's raw pointer is owned by the map from here on and deleted by
        // ReleaseCommands or the destructor.
        commands_.emplace(tag, std::unique_ptr<ScriptCommand>(factory()));
    }
}

bool CommandManager::AddCommand(const std::string& tag, std::unique_ptr<ScriptCommand> command)
{
    // On false the refused command is destroyed when the parameter goes out of scope.
    if (!command || commands_.count(tag) != 0) return false;
    commands_.emplace(tag, std::move(command));
    return true;
}

ScriptCommand* CommandManager::Find(const std::string& tag) const
{
    auto found = commands_.find(tag);
    // The pointer is borrowed and stays valid until the table is cleared.
    return found == commands_.end() ? nullptr : found->second.get();
}

std::vector<std::string> CommandManager::Tags() const
{
    std::vector<std::string> tags;
    // The map gives the tags in ascending byte order.
    for (const auto& entry : commands_) tags.push_back(entry.first);
    return tags;
}

}  // namespace Scenario
