#pragma once

// Plays a movie's sound track through the engine's audio device as one stream of its own, each
// sample at its time on the engine clock, at the movie's volume and independent of the master
// volumes of the sound manager.

#include <memory>
#include <mutex>

#include "platform/audio/AudioDevice.h"
#include "platform/media/MoviePlayer.h"

namespace Platform::Media {

class DeviceAudioSink : public AudioSink {
public:
    // Without a device (a silent game) the sound is dropped.
    explicit DeviceAudioSink(Platform::AudioDevice* device) : device_(device) {}
    ~DeviceAudioSink() override;

    void BeginSound(int sampleRate, int channels) override;
    void WriteSound(double time, const std::int16_t* samples, int frames) override;
    void StartSound(std::uint32_t clockMs, double position) override;
    void HoldSound() override;
    void SetSoundVolume(int hundredthsDb) override;
    void FlushSound() override;
    double SoundLatency() const override { return device_ ? device_->Latency() : 0.0; }

private:
    Platform::AudioDevice* const device_;
    std::mutex mutex_;
    // The device mixes the stream for as long as it lives.
    std::shared_ptr<Platform::AudioStream> stream_;
    int volume_ = Platform::VolumeMax;
};

}  // namespace Platform::Media
