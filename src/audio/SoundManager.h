#pragma once

// The single owner of every sound the game plays: background music, sound effects and voices.
// Callers name a sound by its file name without folder and extension and give its kind; the
// manager opens "<sound folder><kind's sub-folder><name>.ogg" and keeps the sound under that name.
// A 50 ms tick reports levels to gain listeners, removes ended sounds, moves fades, mutes the
// voices of switched-off characters and lowers the music while a voice is audible.
//
// One recursive lock guards everything; the tick holds it while it calls the listeners, which may
// call back into the manager. The mixer never takes it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "utility/Singleton.h"

namespace SQLite {
class Connection;
}

namespace Variable {
class Preference;
}

namespace Audio {

// Sub-folders of the sound folder, indexed by SoundType.
inline constexpr std::array<const char*, 3> SoundFolders = {"BGM\\", "SE\\", "Voice\\"};

// The most sounddata rows of one slot read when it is loaded. A slot keeps the music and the
// looping effects that played when it was saved, a handful: a slot with more is no save of a
// game, and the rest of its rows are not read (each would open a sound file).
inline constexpr std::size_t MaxSlotSounds = 64;

class SoundManager : public Utility::Singleton<SoundManager> {
public:
    // Receives a bound sound's level at the play cursor (0 to 32768) and its position in
    // milliseconds every tick, on the tick's thread with the manager's lock held; once the sound
    // has ended, level 0 and position -1 just before it is removed.
    class IGainListener {
    public:
        virtual ~IGainListener() = default;
        virtual void OnGain(int level, int position) = 0;
    };

    static constexpr std::uint32_t TickMilliseconds = 50;

    SoundManager();
    ~SoundManager() override;

    // Opens the system's audio device and starts the tick. Without a device the manager stays
    // silent: loads fail quietly and no tick runs.
    void Initialize();
    // The same with a given device and timer (tests: a manual device and a hand-ticked timer).
    void Initialize(std::unique_ptr<Platform::AudioDevice> device, std::unique_ptr<Platform::PeriodicTimer> timer);

    // Tests of the whole program: what Initialize() opens instead of the system's device and
    // timer (an empty function: the system's again).
    struct Backends {
        std::unique_ptr<Platform::AudioDevice> device;
        std::unique_ptr<Platform::PeriodicTimer> timer;
    };
    static void SetBackendsForTesting(std::function<Backends()> make);

    // True only when the sound was newly loaded.
    bool Load(const std::string& name, int kind);
    void Play(const std::string& name, int loop);
    void PlayType(int kind);
    void Stop(const std::string& name);
    void StopType(int kind);
    void PauseType(int kind);
    void FadeOut(const std::string& name, std::uint32_t milliseconds);
    // Kind -1 fades every sound.
    void FadeOutType(int kind, std::uint32_t milliseconds);
    void Remove(const std::string& name);
    void RemoveType(int kind);
    void Clear();

    void SetTypeVolume(double volume, int kind);
    double GetTypeVolume(int kind) const;
    // A master volume as a buffer volume in hundredths of a decibel.
    static int ToBufferVolume(double volume);

    void AddGainListener(const std::string& name, IGainListener& listener);
    void RemoveGainListener(IGainListener& listener);

    // The play value of the character whose voice this is, from the preferences' character voice
    // switches (the first listed name that begins the sound's name, else the entry "Other",
    // else 1); only 1 means enabled. Every voice plays while no preferences exist.
    int IsVoiceEnabled(const std::string& soundName) const;

    // Save data: the music and the looping sound effects of a slot (table sounddata), at most
    // MaxSlotSounds of its rows read.
    bool Serialize(SQLite::Connection& connection, int slotId);
    void Deserialize(SQLite::Connection& connection, int slotId);

    // The tick: notify, collect, fades, voice mute, ducking.
    void OnTimer();

    // The device, for other players of sound (movies); null when the game runs silent.
    Platform::AudioDevice* Device() const { return device_.get(); }

    // Inspection (tests, the sound room): none of these change anything.
    bool IsLoaded(const std::string& name) const;
    // -1 when the name is not loaded.
    int GetState(const std::string& name) const;
    int GetLoopFlag(const std::string& name) const;
    // The buffer's volume; 1 when the name is not loaded.
    int GetBufferVolume(const std::string& name) const;
    // The play cursor in milliseconds; -1 when the name is not loaded.
    int GetPositionMs(const std::string& name) const;
    bool IsBufferPlaying(const std::string& name) const;
    std::size_t FadeEntryCount() const;
    bool IsDucked() const;

private:
    enum class FadeKind { Out, Lower, Restore };
    struct FadeEntry {
        Sound* sound;
        int step;
        int target;
        FadeKind kind;
    };

    Sound* Find(const std::string& name) const;
    void StartBuffer(Sound& sound, bool looping);
    static void StopAndRewind(Sound& sound);
    void FadeOutLocked(Sound& sound, std::uint32_t milliseconds);
    void DropSound(Sound* sound);
    void DropDuckingEntries(Sound* sound);
    static void EndDucking(Sound& sound);
    bool IsBound(Sound* sound, IGainListener* listener) const;
    std::vector<IGainListener*> ListenersOf(Sound* sound) const;
    int VoiceVolume(const std::string& name) const;

    void NotifyGainListeners();
    void CollectFinished();
    void UpdateFades();
    void UpdateVoiceMute();
    void UpdateDucking();

    mutable std::recursive_mutex lock_;
    std::unique_ptr<Platform::AudioDevice> device_;
    std::unique_ptr<Platform::PeriodicTimer> timer_;
    std::map<std::string, std::unique_ptr<Sound>> sounds_;
    std::array<std::atomic<double>, 3> masterVolumes_{};
    std::multimap<Sound*, IGainListener*> bindings_;
    std::vector<FadeEntry> fades_;
    bool ducked_ = false;
};

// Makes the preference's ApplyVolumes set the master volumes of the sound manager that exists
// when it is called (none: nothing is set).
void ConnectPreferenceVolumes(Variable::Preference& preference);

}  // namespace Audio
