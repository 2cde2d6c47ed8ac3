#include "FuzzEnvironment.h"

#include <filesystem>
#include <random>

#include "support/ObjectManagers.h"

namespace Fuzz {

namespace {

ObjectsTesting::ObjectManagers& Managers()
{
    // Ended when the process exits, after the last input.
    static struct Environment : ObjectsTesting::ObjectManagers {
        Environment()
        {
            std::random_device random;
            StartManagers(std::filesystem::temp_directory_path() /
                          ("zandrel-fuzz-" + std::to_string(random()) + std::to_string(random())));
        }
        ~Environment() { StopManagers(); }
    } environment;
    return environment;
}

}  // namespace

void UseEnvironment() { Managers(); }

std::string WriteResource(const std::string& relative, const std::uint8_t* data, std::size_t size)
{
    Managers().WriteResource(relative, std::string(reinterpret_cast<const char*>(data), size));
    return Managers().EnginePath(relative);
}

std::string DiskPath(const std::string& relative) { return (Managers().root / "Resource" / relative).string(); }

}  // namespace Fuzz
