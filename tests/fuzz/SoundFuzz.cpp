// Ogg Vorbis sounds from the archives: opened (the first second decoded), then decoded to the end
// block by block as the sound's worker would, on this thread.

#include <vector>

#include "FuzzTarget.h"
#include "audio/Sound.h"
#include "io/ResourceFile.h"
#include "platform/audio/AudioDevice.h"

ZANDREL_FUZZ_TARGET(Sound)
{
    Audio::Sound::SetWorkerMode(Audio::Sound::WorkerMode::Stepped);
    IO::ResourceOverrides overrides;
    overrides.pack = 1;
    overrides.readArchive = [&](const std::string&, std::vector<std::uint8_t>& bytes) {
        bytes.assign(data, data + size);
        return true;
    };
    IO::SetResourceOverridesForTesting(overrides);
    Platform::ManualAudioDevice device(44100);
    {
        Audio::Sound sound(Audio::SoundTypeSe);
        if (sound.Open(device, "Sound\\SE\\fuzz", 0, 0)) {
            for (int block = 0; block < 4096 && !sound.StepWorker(); ++block) {
            }
        }
    }
    IO::SetResourceOverridesForTesting({});
}
