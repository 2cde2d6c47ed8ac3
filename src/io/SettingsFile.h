#pragma once

// Finding and reading the game's settings file.

namespace Setting {
class SettingManager;
}

namespace IO {

// Reads the settings file of the program's folder into `settings` (needs the FileManager): the
// scrambled "pf.dat" when it exists, else "Preference.xml". A file that is missing or bad is
// logged; the members read before the failure keep their values, the rest their defaults. On
// every path the window size and frame rate are left usable (a side 1 to 8192, a rate 1 to 1000;
// else 1024 x 576 and 60, with a log line), so every reader takes them as they stand.
// Returns whether all twelve groups were read.
bool LoadSettings(Setting::SettingManager& settings);

}  // namespace IO
