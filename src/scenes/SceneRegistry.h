#pragma once

// Scene classes by name. Each screen registers (class name without namespace, factory) from its
// own source file during static initialisation; the scene manager copies the table once at
// start-up, keeping the first registration of a name. The table lives in the process, in the
// order of registration.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Scenes {

class Scene;

// Takes no argument and returns a new scene (which has handed itself to the scene manager), or
// null when it makes none.
using SceneFactory = std::function<Scene*()>;

// During static initialisation, and by tests.
void RegisterScene(const std::string& name, SceneFactory factory);
// Every registration so far, in order.
const std::vector<std::pair<std::string, SceneFactory>>& RegisteredScenes();

// A screen this program does not have yet: creating it makes no scene and logs one line.
SceneFactory UnavailableScene(const std::string& name);

struct SceneRegistration {
    SceneRegistration(const char* name, SceneFactory factory) { RegisterScene(name, std::move(factory)); }
};

}  // namespace Scenes

// Registers `Class` under its own name; at namespace scope in the class's source file.
#define ZANDREL_REGISTER_SCENE(Class)                                                       \
    static const ::Scenes::SceneRegistration sceneRegistration_##Class(#Class, []() -> ::Scenes::Scene* { \
        return new Class();                                                                \
    })
