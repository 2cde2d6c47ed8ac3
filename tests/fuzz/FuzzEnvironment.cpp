/*
 * Keeps one process-wide environment of managers over a private game folder, made on first use.
 * WriteResource and DiskPath reach it through TheManagers, so either one can be the call that
 * starts it.
 */
#include "FuzzEnvironment.h"

#include <filesystem>
#include <random>

#include "support/ObjectManagers.h"

namespace Fuzz {

namespace {

struct Managers : Environment, ObjectsTesting::ObjectManagers {
    Managers()
    {
        std::random_device random;
        // Two random draws name the temp root, so separate processes get separate game folders.
        StartManagers(std::filesystem::temp_directory_path() /
                      ("zandrel-fuzz-" + std::to_string(random()) + std::to_string(random())));
    }
    ~Managers() override { StopManagers(); }
};

Managers& TheManagers()
{
    return static_cast<Managers&>(
        UseEnvironmentOf(typeid(Managers), [] { return std::unique_ptr<Environment>(std::make_unique<Managers>()); }));
}

}  // namespace

Environment& UseEnvironmentOf(const std::type_info& kind, std::unique_ptr<Environment> (*make)())
{
    // Ended when the process exits, after the last input.
    static std::unique_ptr<Environment> current;
    if (current == nullptr || typeid(*current) != kind) {
        // The old environment is ended before the new one is made, because the engine's managers
        // are singletons and only one set may live at a time.
        current.reset();
        current = make();
    }
    return *current;
}

void UseEnvironment() { TheManagers(); }

std::string WriteResource(const std::string& relative, const std::uint8_t* data, std::size_t size)
{
    TheManagers().WriteResource(relative, std::string(reinterpret_cast<const char*>(data), size));
    return TheManagers().EnginePath(relative);
}

std::string DiskPath(const std::string& relative) { return (TheManagers().root / "Resource" / relative).string(); }

}  // namespace Fuzz
