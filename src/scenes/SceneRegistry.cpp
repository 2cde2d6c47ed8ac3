#include "scenes/SceneRegistry.h"

#include "debug/DebugManager.h"

namespace Scenes {
namespace {

// A function-local table: registrations from any file's static initialisation find it built.
std::vector<std::pair<std::string, SceneFactory>>& Table()
{
    static std::vector<std::pair<std::string, SceneFactory>> table;
    return table;
}

}  // namespace

void RegisterScene(const std::string& name, SceneFactory factory) { Table().emplace_back(name, std::move(factory)); }

const std::vector<std::pair<std::string, SceneFactory>>& RegisteredScenes() { return Table(); }

SceneFactory UnavailableScene(const std::string& name)
{
    return [name]() -> Scene* {
        Debug::DebugManager::Log("scene " + name + " is not available in this build.\n");
        return nullptr;
    };
}

}  // namespace Scenes
