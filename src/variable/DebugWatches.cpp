/*
 * Builds the debug window's watch sources for both variable managers from one template; each
 * lambda looks the manager up on every call, so no manager pointer is held between calls.
 */
#include "variable/DebugWatches.h"

#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace Variable {
namespace {

template <class Manager>
Debug::WatchSource WatchOf()
{
    return Debug::WatchSource{
        [] {
            const Manager* manager = Manager::GetInstance();
            return manager != nullptr ? manager->Names() : std::vector<std::string>{};
        },
        [](const std::string& name, int& value) {
            const Manager* manager = Manager::GetInstance();
            // An unknown name reports false rather than a zero value.
            if (manager == nullptr || !manager->Exists(name)) return false;
            manager->Get(name, value);
            return true;
        }};
}

}  // namespace

Debug::WatchSource SystemVariableWatch() { return WatchOf<SystemVariableManager>(); }
Debug::WatchSource PlayVariableWatch() { return WatchOf<VariableManager>(); }

}  // namespace Variable
