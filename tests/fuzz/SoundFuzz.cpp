// Ogg Vorbis sounds from the archives: opened (the first second decoded), then decoded on block
// by block as the sound's worker would, on this thread (a few seconds: enough to reach every
// kind of packet without spending a run on a long piece of music).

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
            for (int block = 0; block < 64 && !sound.StepWorker(); ++block) {
            }
        }
    }
    IO::SetResourceOverridesForTesting({});
}
