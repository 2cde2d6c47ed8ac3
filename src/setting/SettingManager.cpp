/*
 * Defines the settings singleton's constructor and destructor out of line.
 */
#include "setting/SettingManager.h"

namespace Setting {

SettingManager::SettingManager() = default;
SettingManager::~SettingManager() = default;

}  // namespace Setting
