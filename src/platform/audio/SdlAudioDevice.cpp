#include <SDL.h>

#include <cmath>
#include <cstdint>

#include "platform/audio/AudioDevice.h"
#include "platform/system/Clock.h"

namespace Platform {
namespace {

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice() : AudioDevice(48000) {}

    ~SdlAudioDevice() override
    {
        if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a running callback
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open()
    {
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            ownsSubsystem_ = true;
        }
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id_ == 0) return false;
        SetOutputRate(have.freq);
        // What is mixed now is heard once the buffer playing now has played out.
        if (have.freq > 0) SetLatency(double(have.samples) / have.freq);
        // Opened again later in this very format: buffers are made for the rate.
        spec_ = want;
        spec_.freq = have.freq;
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

private:
    // A paused SDL device keeps its thread, which still wakes for every buffer to play silence;
    // a device at rest is closed instead, and opened again when a sound starts.
    bool SetPulling(bool pulling) override
    {
        if (!pulling) {
            if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a running callback
            id_ = 0;
            return false;
        }
        if (id_ != 0) return true;
        started_ = false;  // no thread runs now: the new one counts its requests afresh
        SDL_AudioSpec have{};
        // No format change allowed: SDL converts should the device now prefer another.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &spec_, &have, 0);
        if (id_ == 0) return false;
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

    static void Callback(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        const int frames = length / 4;
        self->Mix(reinterpret_cast<std::int16_t*>(stream), frames, self->HeardAt(frames));
    }

    // The clock reading at which the frames of this request are heard. Requests come in bursts
    // and a little early or late, while the device plays at a steady pace: the time follows the
    // device's own count of frames, pulled gently towards the clock so that it cannot drift, and
    // starts over from the clock after a stall.
    std::uint32_t HeardAt(int frames)
    {
        const std::uint32_t now = timeGetTime();
        const double off = static_cast<std::int32_t>(now - base_) - offset_;
        if (!started_ || std::abs(off) > 200.0) {
            base_ = now;
            offset_ = 0.0;
            started_ = true;
        } else {
            offset_ += off / 16.0;
        }
        const double heard = offset_ + Latency() * 1000.0;
        const auto result = base_ + static_cast<std::uint32_t>(static_cast<std::int64_t>(std::lround(heard)));
        offset_ += frames * 1000.0 / OutputRate();
        // Keep the offset small so that its precision never runs out.
        const auto whole = static_cast<std::int64_t>(offset_);
        base_ += static_cast<std::uint32_t>(whole);
        offset_ -= double(whole);
        return result;
    }

    SDL_AudioDeviceID id_ = 0;
    SDL_AudioSpec spec_{};
    bool ownsSubsystem_ = false;
    // Audio thread only: the expected clock reading of the next request is base_ + offset_.
    bool started_ = false;
    std::uint32_t base_ = 0;
    double offset_ = 0.0;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSystemAudioDevice()
{
    auto device = std::make_unique<SdlAudioDevice>();
    if (!device->Open()) return nullptr;
    return device;
}

}  // namespace Platform
