/*
 * Keeps the listed picture names, and when a listed picture's ".png" file is shown, sets the
 * system variable of the same name from 0 to 1.
 */
#include "gamedata/EventGraphicManager.h"

#include "variable/SystemVariableManager.h"

namespace GameData {

void EventGraphicManager::List(const std::string& name, std::vector<std::string> entries)
{
    pictures_[name] = std::move(entries);
}

void EventGraphicManager::MarkSeen(std::string_view fileName)
{
    constexpr std::string_view Extension = ".png";
    // A name no longer than the extension, or not ending in it exactly (case counts), is ignored.
    if (fileName.size() <= Extension.size() || fileName.substr(fileName.size() - Extension.size()) != Extension) return;
    const std::string_view key = fileName.substr(0, fileName.size() - Extension.size());
    if (pictures_.find(key) == pictures_.end()) return;
    auto* variables = Variable::SystemVariableManager::GetInstance();
    if (variables != nullptr && variables->GetValue(key) == 0) variables->Set(key, 1);
}

}  // namespace GameData
