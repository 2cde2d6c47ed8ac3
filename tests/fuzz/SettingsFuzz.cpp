// The settings file: any text read into the settings. A refused file throws; nothing else may
// escape, crash or allocate beyond what the text can hold.

#include <exception>
#include <string>

#include "FuzzTarget.h"
#include "setting/SettingManager.h"

ZANDREL_FUZZ_TARGET(Settings)
{
    Setting::Settings settings;
    try {
        Setting::ReadSettings(std::string(reinterpret_cast<const char*>(data), size), settings);
    } catch (const std::exception&) {
    }
}
