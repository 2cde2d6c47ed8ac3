#include "audio/SoundManager.h"

#include <algorithm>
#include <cstdio>

#include "audio/SoundResources.h"
#include "debug/DebugManager.h"
#include "variable/Preference.h"

namespace Audio {
namespace {

constexpr int MutedVoiceVolume = -9900;
constexpr int FadeOutTarget = -5000;
// Below this a fade moves by a fixed amount per tick instead of its own step.
constexpr int FadeSlowVolume = -3000;
constexpr int FadeSlowStep = -50;
constexpr int DuckingTicks = 10;

bool ValidKind(int kind) { return kind >= 0 && kind <= 2; }

// The name the script gave, then the file looked for: a game maker sees at once which folder
// or spelling is wrong.
void LogLoadFailure(const std::string& name, const std::string& path)
{
    Debug::DebugManager::Log("サウンドファイルの読み込みに失敗しました。(" + name + ")(" + path + ")");
}

}  // namespace

SoundManager::SoundManager() = default;

SoundManager::~SoundManager()
{
    if (device_) device_->SetOnWake(nullptr);
    if (timer_) timer_->Stop();
    Clear();
    timer_.reset();
    device_.reset();
}

namespace {
std::function<SoundManager::Backends()>& BackendsForTesting()
{
    static std::function<SoundManager::Backends()> make;
    return make;
}
}  // namespace

void SoundManager::SetBackendsForTesting(std::function<Backends()> make) { BackendsForTesting() = std::move(make); }

void SoundManager::Initialize()
{
    if (BackendsForTesting()) {
        Backends backends = BackendsForTesting()();
        Initialize(std::move(backends.device), std::move(backends.timer));
        return;
    }
    Initialize(Platform::OpenSystemAudioDevice(), Platform::CreateThreadTimer());
}

void SoundManager::Initialize(std::unique_ptr<Platform::AudioDevice> device,
                              std::unique_ptr<Platform::PeriodicTimer> timer)
{
    if (!device) return;
    device_ = std::move(device);
    SetTypeVolume(1.0, SoundTypeBgm);
    SetTypeVolume(1.0, SoundTypeSe);
    SetTypeVolume(1.0, SoundTypeVoice);
    timer_ = std::move(timer);
    if (timer_) {
        timer_->Start(TickMilliseconds, [this] { OnTimer(); });
        // A movie's sound wakes the device without a sound of ours: the tick must then run to
        // let the device rest again after it.
        device_->SetOnWake([this] { timer_->Resume(); });
    }
}

int SoundManager::ToBufferVolume(double volume)
{
    if (volume < 0.1) return Platform::VolumeMin;
    return static_cast<int>(volume * 3000.0 - 3000.0);
}

Sound* SoundManager::Find(const std::string& name) const
{
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second.get();
}

// ---- Loading and playing -----------------------------------------------------------------------

bool SoundManager::Load(const std::string& name, int kind)
{
    if (name.empty() || !device_) return false;
    if (!ValidKind(kind)) {
        // Kinds come from script and save data: never let one pick a folder out of the table.
        char line[512];
        std::snprintf(line, sizeof line, "SoundManager: unknown sound type(%d).(%s)\n", kind, name.c_str());
        Debug::DebugManager::Log(line);
        return false;
    }
    {
        std::lock_guard lock(lock_);
        if (Find(name)) return false;
    }
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    if (kind == SoundTypeBgm) {
        FadeOutType(SoundTypeBgm, 10);
        Resources::MusicLoopPoints(name, loopStart, loopEnd);
    }
    const std::string path = Resources::SoundFolder() + SoundFolders[static_cast<std::size_t>(kind)] + name + ".ogg";
    auto sound = std::make_unique<Sound>(static_cast<SoundType>(kind));
    if (!sound->Open(*device_, path, loopStart, loopEnd)) {
        LogLoadFailure(name, path);
        return false;
    }
    if (kind == SoundTypeVoice) {
        sound->Buffer()->SetVolume(VoiceVolume(name));
    } else {
        sound->Buffer()->SetVolume(ToBufferVolume(GetTypeVolume(kind)));
    }
    std::lock_guard lock(lock_);
    if (Find(name)) return false;  // loaded meanwhile by another thread
    sound->state = SoundStateLoaded;
    sounds_.emplace(name, std::move(sound));
    if (timer_) timer_->Resume();
    return true;
}

void SoundManager::StartBuffer(Sound& sound, bool looping)
{
    // A device resting while nothing played pulls again before the sound starts.
    if (device_) device_->Wake();
    if (Platform::SoundBuffer* buffer = sound.Buffer()) buffer->Play(looping);
}

void SoundManager::StopAndRewind(Sound& sound)
{
    sound.paused = 0;
    if (Platform::SoundBuffer* buffer = sound.Buffer()) {
        buffer->Stop();
        buffer->SetCurrentPosition(0);
    }
    sound.state = SoundStateStopped;
}

void SoundManager::Play(const std::string& name, int loop)
{
    std::lock_guard lock(lock_);
    Sound* sound = Find(name);
    if (!sound) return;
    if (!sound->paused && sound->Buffer()) sound->Buffer()->SetCurrentPosition(0);
    sound->paused = 0;
    if (sound->Kind() == SoundTypeBgm) {
        StartBuffer(*sound, sound->LoopEnd() == 0);
        sound->loop = 1;
    } else {
        StartBuffer(*sound, loop == 1 && sound->LoopEnd() == 0);
        sound->loop = loop;
    }
    sound->state = SoundStatePlaying;
}

void SoundManager::PlayType(int kind)
{
    std::lock_guard lock(lock_);
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() != kind) continue;
        if (sound->Kind() != SoundTypeBgm && sound->loop != 1) {
            StartBuffer(*sound, false);
            sound->loop = 0;
        } else {
            StartBuffer(*sound, sound->LoopEnd() == 0);
            sound->loop = 1;
        }
        sound->paused = 0;
        sound->state = SoundStatePlaying;
    }
}

void SoundManager::Stop(const std::string& name)
{
    std::lock_guard lock(lock_);
    if (Sound* sound = Find(name)) StopAndRewind(*sound);
}

void SoundManager::StopType(int kind)
{
    std::lock_guard lock(lock_);
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() == kind) StopAndRewind(*sound);
    }
}

void SoundManager::PauseType(int kind)
{
    std::lock_guard lock(lock_);
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() != kind) continue;
        sound->paused = 1;
        if (sound->Buffer()) sound->Buffer()->Stop();
        sound->state = SoundStatePaused;
    }
}

void SoundManager::FadeOutLocked(Sound& sound, std::uint32_t milliseconds)
{
    // A fade-out wins over the ducking: a lowering or restoring still under way would pull the
    // music back up against the fade, and its end would mark the fading music as playing.
    DropDuckingEntries(&sound);
    const int steps = static_cast<int>(milliseconds / TickMilliseconds);
    if (steps == 0) {
        StopAndRewind(sound);
        return;
    }
    const int volume = sound.Buffer() ? sound.Buffer()->GetVolume() : 0;
    fades_.push_back(FadeEntry{&sound, -((volume + 3000) / steps), FadeOutTarget, FadeKind::Out});
    sound.state = SoundStateFadingOut;
}

void SoundManager::FadeOut(const std::string& name, std::uint32_t milliseconds)
{
    std::lock_guard lock(lock_);
    if (Sound* sound = Find(name)) FadeOutLocked(*sound, milliseconds);
}

void SoundManager::FadeOutType(int kind, std::uint32_t milliseconds)
{
    std::lock_guard lock(lock_);
    for (auto& [name, sound] : sounds_) {
        if (kind == -1 || sound->Kind() == kind) FadeOutLocked(*sound, milliseconds);
    }
}

void SoundManager::DropDuckingEntries(Sound* sound)
{
    std::erase_if(fades_, [sound](const FadeEntry& e) { return e.sound == sound && e.kind != FadeKind::Out; });
}

// ---- Removing ----------------------------------------------------------------------------------

void SoundManager::DropSound(Sound* sound)
{
    for (auto it = bindings_.begin(); it != bindings_.end();) {
        it = it->first == sound ? bindings_.erase(it) : std::next(it);
    }
    std::erase_if(fades_, [sound](const FadeEntry& e) { return e.sound == sound; });
    for (auto it = sounds_.begin(); it != sounds_.end(); ++it) {
        if (it->second.get() == sound) {
            std::unique_ptr<Sound> owned = std::move(it->second);
            sounds_.erase(it);
            owned->Close();
            return;
        }
    }
}

void SoundManager::Remove(const std::string& name)
{
    std::lock_guard lock(lock_);
    if (Sound* sound = Find(name)) DropSound(sound);
}

void SoundManager::RemoveType(int kind)
{
    std::vector<std::string> names;
    {
        std::lock_guard lock(lock_);
        for (auto& [name, sound] : sounds_) {
            if (sound->Kind() == kind) names.push_back(name);
        }
    }
    for (const std::string& name : names) Remove(name);
}

void SoundManager::Clear()
{
    std::lock_guard lock(lock_);
    fades_.clear();
    bindings_.clear();
    for (auto& [name, sound] : sounds_) {
        StopAndRewind(*sound);
        sound->Close();
    }
    sounds_.clear();
}

// ---- Volumes -----------------------------------------------------------------------------------

void SoundManager::SetTypeVolume(double volume, int kind)
{
    if (!ValidKind(kind) || !(volume >= 0.0 && volume <= 1.0)) return;
    masterVolumes_[static_cast<std::size_t>(kind)].store(volume);
    const int bufferVolume = ToBufferVolume(volume);
    std::lock_guard lock(lock_);
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() == kind && sound->Buffer()) sound->Buffer()->SetVolume(bufferVolume);
    }
}

double SoundManager::GetTypeVolume(int kind) const
{
    if (!ValidKind(kind)) return 0.0;
    return masterVolumes_[static_cast<std::size_t>(kind)].load();
}

// ---- Gain listeners ----------------------------------------------------------------------------

bool SoundManager::IsBound(Sound* sound, IGainListener* listener) const
{
    auto [first, last] = bindings_.equal_range(sound);
    return std::any_of(first, last, [listener](const auto& b) { return b.second == listener; });
}

std::vector<SoundManager::IGainListener*> SoundManager::ListenersOf(Sound* sound) const
{
    std::vector<IGainListener*> listeners;
    auto [first, last] = bindings_.equal_range(sound);
    for (auto it = first; it != last; ++it) listeners.push_back(it->second);
    return listeners;
}

void SoundManager::AddGainListener(const std::string& name, IGainListener& listener)
{
    std::lock_guard lock(lock_);
    Sound* sound = Find(name);
    if (!sound || IsBound(sound, &listener)) return;
    bindings_.emplace(sound, &listener);
}

void SoundManager::RemoveGainListener(IGainListener& listener)
{
    std::lock_guard lock(lock_);
    for (auto it = bindings_.begin(); it != bindings_.end();) {
        it = it->second == &listener ? bindings_.erase(it) : std::next(it);
    }
}

// ---- Character voices --------------------------------------------------------------------------

int SoundManager::IsVoiceEnabled(const std::string& soundName) const
{
    // The entries never move once the preferences built them, and their play values are atomic:
    // the tick reads them while the window thread may flip them.
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr) return 1;
    for (int i = 0;; ++i) {
        const Variable::Preference::CharacterVoice* entry = preference->GetCharacterVoice(i);
        if (entry == nullptr || entry->name.empty()) break;
        if (entry->name != "Other" && soundName.compare(0, entry->name.size(), entry->name) == 0) {
            return entry->play.load();
        }
    }
    for (int i = 0;; ++i) {
        const Variable::Preference::CharacterVoice* entry = preference->GetCharacterVoice(i);
        if (entry == nullptr || entry->name.empty()) break;
        if (entry->name == "Other") return entry->play.load();
    }
    return 1;
}

int SoundManager::VoiceVolume(const std::string& name) const
{
    return IsVoiceEnabled(name) == 1 ? ToBufferVolume(GetTypeVolume(SoundTypeVoice)) : MutedVoiceVolume;
}

// ---- The tick ----------------------------------------------------------------------------------

void SoundManager::OnTimer()
{
    std::lock_guard lock(lock_);
    NotifyGainListeners();
    CollectFinished();
    UpdateFades();
    UpdateVoiceMute();
    UpdateDucking();
    if (device_) device_->Service();
    // Nothing loaded and the device at rest: the tick has nothing to do until a sound is loaded
    // or the device wakes, and its thread sleeps till then.
    if (device_ && timer_ && sounds_.empty()) device_->IfResting([this] { timer_->Rest(); });
}

void SoundManager::NotifyGainListeners()
{
    // Listeners may bind, unbind or remove sounds from inside OnGain: walk a copy and call each
    // binding only while it still exists.
    const std::vector<std::pair<Sound*, IGainListener*>> bindings(bindings_.begin(), bindings_.end());
    for (const auto& [sound, listener] : bindings) {
        if (!IsBound(sound, listener)) continue;
        int position = 0;
        if (Platform::SoundBuffer* buffer = sound->Buffer()) {
            const std::uint32_t cursor = buffer->GetCurrentPosition();
            const std::uint32_t bytesPerMs = sound->BytesPerSecond() / 1000;
            position = static_cast<int>(bytesPerMs == 0 ? cursor : cursor / bytesPerMs);
        }
        listener->OnGain(sound->GetLevel(), position);
    }
}

void SoundManager::CollectFinished()
{
    auto ended = [](const Sound& s) {
        return s.Buffer() && !s.Buffer()->IsPlaying() && !s.paused && s.state != SoundStateLoaded;
    };
    std::vector<std::pair<std::string, Sound*>> finished;
    for (auto& [name, sound] : sounds_) {
        if (ended(*sound)) finished.emplace_back(name, sound.get());
    }
    for (const auto& [name, sound] : finished) {
        if (Find(name) != sound || !ended(*sound)) continue;
        for (IGainListener* listener : ListenersOf(sound)) {
            if (Find(name) != sound) break;
            if (IsBound(sound, listener)) listener->OnGain(0, -1);
        }
        if (Find(name) == sound) DropSound(sound);
    }
}

void SoundManager::UpdateFades()
{
    for (auto it = fades_.begin(); it != fades_.end();) {
        FadeEntry& entry = *it;
        Sound& sound = *entry.sound;
        Platform::SoundBuffer* buffer = sound.Buffer();
        if (!buffer) {
            ++it;
            continue;
        }
        const int volume = buffer->GetVolume();
        bool complete = false;
        if (entry.kind == FadeKind::Restore) {
            if (entry.target == Platform::VolumeMin) {
                complete = true;
            } else {
                // Never past the target, so a restore always arrives.
                const int step = entry.step > 0 ? entry.step : -FadeSlowStep;
                buffer->SetVolume(std::min(volume + step, entry.target));
                complete = buffer->GetVolume() >= entry.target;
            }
            if (complete) EndDucking(sound);
        } else {
            // A step that does not go down (it was taken at or below -3000, or rounded to 0)
            // moves at the slow rate instead, so every fade down arrives.
            const int step = entry.step < 0 ? entry.step : FadeSlowStep;
            int next = volume <= FadeSlowVolume ? volume + FadeSlowStep : volume + step;
            next = std::max(next, Platform::VolumeMin);
            if (entry.kind == FadeKind::Lower) next = std::max(next, entry.target);
            buffer->SetVolume(next);
            complete = buffer->GetVolume() <= entry.target;
            if (complete) {
                if (entry.kind == FadeKind::Out) {
                    StopAndRewind(sound);
                } else {
                    EndDucking(sound);
                }
            }
        }
        it = complete ? fades_.erase(it) : std::next(it);
    }
}

void SoundManager::EndDucking(Sound& sound)
{
    // Only the ducking's own states end in playing: a music that was paused, stopped or never
    // started meanwhile keeps what it is.
    if (sound.state == SoundStateLowering || sound.state == SoundStateRestoring) sound.state = SoundStatePlaying;
}

void SoundManager::UpdateVoiceMute()
{
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() != SoundTypeVoice || !sound->Buffer()) continue;
        const int volume = VoiceVolume(name);
        if (sound->state == SoundStateFadingOut) {
            // Caps a fading voice instead of lifting it back, so its fade-out still arrives.
            sound->Buffer()->SetVolume(std::min(volume, sound->Buffer()->GetVolume()));
        } else {
            sound->Buffer()->SetVolume(volume);
        }
    }
}

void SoundManager::UpdateDucking()
{
    bool audible = false;
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() == SoundTypeVoice &&
            (!sound->Buffer() || sound->Buffer()->GetVolume() != Platform::VolumeMin)) {
            audible = true;
            break;
        }
    }
    if (audible == ducked_) return;
    const double musicVolume = GetTypeVolume(SoundTypeBgm);
    bool handled = false;
    for (auto& [name, sound] : sounds_) {
        if (sound->Kind() != SoundTypeBgm || sound->state == SoundStateFadingOut) continue;
        handled = true;
        Sound* music = sound.get();
        // A new lowering or restoring replaces the one still under way, so the two never pull
        // against each other and leave the music stuck in between.
        DropDuckingEntries(music);
        // Only a music that is going is marked as lowered or restored: one loaded and not yet
        // started, paused or stopped keeps its state (the tick removes a stopped sound in any
        // other state) and is only brought to the volume it will start at.
        const bool going = music->state == SoundStatePlaying || music->state == SoundStateLowering ||
                           music->state == SoundStateRestoring;
        if (audible) {
            const int volume = music->Buffer() ? music->Buffer()->GetVolume() : 0;
            fades_.push_back(FadeEntry{music, -((volume + 3000) / DuckingTicks), ToBufferVolume(0.5 * musicVolume),
                                       FadeKind::Lower});
            if (going) music->state = SoundStateLowering;
        } else {
            const int target = ToBufferVolume(musicVolume);
            fades_.push_back(FadeEntry{music, (target + 3000) / DuckingTicks, target, FadeKind::Restore});
            if (going) music->state = SoundStateRestoring;
        }
    }
    if (handled) ducked_ = audible;
}

// ---- Inspection --------------------------------------------------------------------------------

bool SoundManager::IsLoaded(const std::string& name) const
{
    std::lock_guard lock(lock_);
    return Find(name) != nullptr;
}

int SoundManager::GetState(const std::string& name) const
{
    std::lock_guard lock(lock_);
    const Sound* sound = Find(name);
    return sound ? sound->state : -1;
}

int SoundManager::GetLoopFlag(const std::string& name) const
{
    std::lock_guard lock(lock_);
    const Sound* sound = Find(name);
    return sound ? sound->loop : -1;
}

int SoundManager::GetBufferVolume(const std::string& name) const
{
    std::lock_guard lock(lock_);
    const Sound* sound = Find(name);
    return sound && sound->Buffer() ? sound->Buffer()->GetVolume() : 1;
}

int SoundManager::GetPositionMs(const std::string& name) const
{
    std::lock_guard lock(lock_);
    const Sound* sound = Find(name);
    if (!sound || !sound->Buffer()) return -1;
    const std::uint32_t bytesPerMs = sound->BytesPerSecond() / 1000;
    const std::uint32_t cursor = sound->Buffer()->GetCurrentPosition();
    return static_cast<int>(bytesPerMs == 0 ? cursor : cursor / bytesPerMs);
}

bool SoundManager::IsBufferPlaying(const std::string& name) const
{
    std::lock_guard lock(lock_);
    const Sound* sound = Find(name);
    return sound && sound->Buffer() && sound->Buffer()->IsPlaying();
}

std::size_t SoundManager::FadeEntryCount() const
{
    std::lock_guard lock(lock_);
    return fades_.size();
}

bool SoundManager::IsDucked() const
{
    std::lock_guard lock(lock_);
    return ducked_;
}

void ConnectPreferenceVolumes(Variable::Preference& preference)
{
    preference.onApplyVolumes = [](const std::array<double, 3>& volumes) {
        if (auto* sound = SoundManager::GetInstance()) {
            for (int kind = 0; kind < static_cast<int>(volumes.size()); ++kind) sound->SetTypeVolume(volumes[kind], kind);
        }
    };
}

}  // namespace Audio
