#include <SDL.h>

#include "platform/audio/AudioDevice.h"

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
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

private:
    static void Callback(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        self->Mix(reinterpret_cast<std::int16_t*>(stream), length / 4);
    }

    SDL_AudioDeviceID id_ = 0;
    bool ownsSubsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSystemAudioDevice()
{
    auto device = std::make_unique<SdlAudioDevice>();
    if (!device->Open()) return nullptr;
    return device;
}

}  // namespace Platform
