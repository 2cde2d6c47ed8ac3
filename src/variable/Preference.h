#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace Variable {

// Master volume of each preference volume level 0 to 6 (level 0 is below 0.1: silent).
inline constexpr std::array<double, 7> VolumeLevels = {0.01, 0.21, 0.41, 0.61, 0.71, 0.81, 1.0};

// The master volume of a level; levels outside 0..6 (bad save data) are clamped.
double VolumeForLevel(int level);

// The most charactervoicedata rows read. A game's cast is a few dozen characters (the
// configuration screen switches the first twelve), and the sound timer walks the list on every
// tick while a voice plays: the rest of a longer table is not read.
inline constexpr std::size_t MaxCharacterVoices = 256;

// The player's options, the last save ids and one voice switch per character; stored in the
// save database's systemdata (one row, id 0) and charactervoicedata tables.
class Preference : public Utility::Singleton<Preference> {
public:
    struct CharacterVoice {
        std::string name;
        // Read by the sound timer's thread while the window thread may flip it.
        std::atomic<int> play{1};
    };

    Preference();
    ~Preference() override = default;

    int messagespeed = 2;
    int automodespeed = 1;
    int skipmode = 0;
    int jumpmode = 1;
    int selectstop = 1;
    int fullscreen = 0;
    int heroinefacevisible = 1;
    int cursorautomode = 0;
    int designcursor = 0;
    int screenfade = 1;
    int bgmvolume = 3;
    int sevolume = 3;
    int voicevolume = 3;
    int voicebgmcontrol = 1;
    int lastsaveid = 0;
    int lastquicksaveid = 0;

    // The options back to their defaults; save ids and voice switches stay.
    void Reset();

    // Master volumes of the three sound kinds (music, effects, voices) from the volume levels.
    std::array<double, 3> MasterVolumes() const;
    // Sets the sound manager's master volumes and marks the device for a reset (which applies
    // the full-screen option), through the two hooks below.
    void ApplyVolumes();

    // Installed at start-up by whoever owns the sound manager and the device: ApplyVolumes hands
    // the master volumes (music, effects, voices) to the first, then calls the second.
    std::function<void(const std::array<double, 3>& volumes)> onApplyVolumes;
    std::function<void()> onDeviceResetDue;

    // Writes the options and the voice switches where the save database does not hold them
    // already: a row written with the values it holds would still count as a change of the save
    // file. Serialize is refused (false, logged) after a read of the options that failed, which
    // left defaults in place of the player's options.
    bool Serialize(SQLite::Connection& saveDb);
    bool SerializeCharacterVoices(SQLite::Connection& saveDb);
    // False (and logged) when the row or the list could not be read whole. The list is built
    // from the table's first MaxCharacterVoices rows, but for those whose name is too long to be
    // one.
    bool Deserialize(SQLite::Connection& saveDb);
    bool DeserializeCharacterVoices(SQLite::Connection& saveDb);

    std::string GetCharacterVoiceName(int index) const;
    CharacterVoice* GetCharacterVoice(int index) const;
    int CharacterVoiceCount() const { return static_cast<int>(characterVoices_.size()); }
    void ClearCharacterVoices() { characterVoices_.clear(); }

private:
    // The values the options row is written with, in the statement's order (version first).
    std::array<int, 17> OptionValues() const;

    // Entries never move once built: the sound timer holds on to them.
    std::vector<std::unique_ptr<CharacterVoice>> characterVoices_;
    // False after a read of the options that failed; true before any read.
    bool optionsRead_ = true;
};

}  // namespace Variable
