/*
 * Forwards a movie's sound calls to one stream on the audio device, each under mutex_, so that
 * BeginSound can replace the stream while other calls are guarded. Calls made without a stream do
 * nothing.
 */
#include "platform/media/DeviceAudioSink.h"

namespace Platform::Media {

DeviceAudioSink::~DeviceAudioSink()
{
    std::lock_guard lock(mutex_);
    stream_.reset();
}

void DeviceAudioSink::BeginSound(int sampleRate, int channels)
{
    std::lock_guard lock(mutex_);
    // The old stream is dropped even when no new one can be made, so later calls do nothing until
    // the next successful BeginSound.
    stream_.reset();
    if (!device_) return;
    stream_ = device_->CreateStream(Platform::PcmFormat{channels, sampleRate});
    // A new stream gets the last volume set, even one set before any stream existed.
    if (stream_) stream_->SetVolume(volume_);
}

void DeviceAudioSink::WriteSound(double time, const std::int16_t* samples, int frames)
{
    std::lock_guard lock(mutex_);
    if (stream_ && frames > 0) stream_->Push(samples, static_cast<std::size_t>(frames), time);
}

void DeviceAudioSink::StartSound(std::uint32_t clockMs, double position)
{
    std::lock_guard lock(mutex_);
    if (stream_) stream_->Start(clockMs, position);
}

void DeviceAudioSink::HoldSound()
{
    std::lock_guard lock(mutex_);
    if (stream_) stream_->Hold();
}

void DeviceAudioSink::SetSoundVolume(int hundredthsDb)
{
    std::lock_guard lock(mutex_);
    volume_ = hundredthsDb;
    if (stream_) stream_->SetVolume(hundredthsDb);
}

void DeviceAudioSink::FlushSound()
{
    std::lock_guard lock(mutex_);
    if (stream_) stream_->Flush();
}

}  // namespace Platform::Media
