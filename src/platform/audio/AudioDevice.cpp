/*
 * Keeps weak lists of the buffers and streams it creates, and mixes every live one into a float
 * accumulator under the list lock before clamping to 16-bit output. Dead entries are dropped
 * during the mix. Each mix also counts frames of silence; Service reads that count and stops
 * pulling after half a second of it, and Wake resumes pulling (retried by Service if that fails).
 * ManualAudioDevice turns elapsed milliseconds into whole frames for Mix.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/system/Clock.h"

namespace Platform {

AudioDevice::AudioDevice(int outputRate) : outputRate_(outputRate) {}

AudioDevice::~AudioDevice() = default;

std::shared_ptr<SoundBuffer> AudioDevice::CreateSoundBuffer(const PcmFormat& format, std::uint32_t bytes)
{
    if (format.channels < 1 || format.channels > 2 || format.samplesPerSec <= 0) return nullptr;
    if (bytes < SoundBufferMinBytes || bytes > SoundBufferMaxBytes) return nullptr;
    auto buffer = std::make_shared<SoundBuffer>(format, bytes, outputRate_);
    // A buffer whose size did not come out as requested is neither listed nor returned.
    if (buffer->SizeBytes() != bytes) return nullptr;
    std::lock_guard lock(listMutex_);
    buffers_.push_back(buffer);
    return buffer;
}

std::shared_ptr<AudioStream> AudioDevice::CreateStream(const PcmFormat& format)
{
    if (format.channels < 1 || format.channels > 2 || format.samplesPerSec <= 0) return nullptr;
    auto stream = std::make_shared<AudioStream>(format, outputRate_);
    {
        std::lock_guard lock(listMutex_);
        streams_.push_back(stream);
    }
    // A stream counts as audible for as long as it exists, so a resting device must start pulling
    // for it at once.
    Wake();
    return stream;
}

namespace {

bool Audible(const SoundBuffer& buffer) { return buffer.IsPlaying(); }
// A stream stands for a movie's sound: it counts while it exists.
bool Audible(const AudioStream&) { return true; }

// Mixes every live item; whether any of them could be heard.
template <class T, class MixOne>
bool MixLive(std::vector<std::weak_ptr<T>>& list, MixOne mix)
{
    bool audible = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::shared_ptr<T> item = list[i].lock()) {
            audible = audible || Audible(*item);
            mix(*item);
            // Compacts the list in place and keeps its order; expired entries are overwritten and
            // cut off by the resize below.
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.resize(kept);
    return audible;
}

}  // namespace

bool AudioDevice::Mix(std::int16_t* out, int frames, std::uint32_t heardAtMs)
{
    if (frames <= 0) return false;
    const auto samples = static_cast<std::size_t>(frames) * 2;
    std::lock_guard lock(listMutex_);
    // The accumulator only ever grows, and only the frames used in this call are cleared.
    if (accumulator_.size() < samples) accumulator_.resize(samples);
    std::fill_n(accumulator_.begin(), samples, 0.0f);
    float* const sum = accumulator_.data();
    const bool buffers = MixLive(buffers_, [&](SoundBuffer& buffer) { buffer.MixInto(sum, frames); });
    const bool streams =
        MixLive(streams_, [&](AudioStream& stream) { stream.MixInto(sum, frames, heardAtMs); });
    for (std::size_t i = 0; i < samples; ++i) {
        // Clamped before rounding, because several full-scale sources can sum past the int16
        // range.
        const float v = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
        out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
    const bool audible = buffers || streams;
    // Any audible mix resets the count that Service compares with half a second of frames.
    if (audible) silentFrames_ = 0;
    else silentFrames_ += frames;
    return audible;
}

void AudioDevice::Wake()
{
    std::lock_guard lock(pauseMutex_);
    silentFrames_ = 0;
    if (!paused_) return;
    // When restarting fails, the device stays paused and retry_ hands the attempt on to Service.
    paused_ = !SetPulling(true);
    retry_ = paused_;
    if (onWake_) onWake_();
}

void AudioDevice::Service()
{
    std::lock_guard lock(pauseMutex_);
    if (retry_) {
        paused_ = !SetPulling(true);
        retry_ = paused_;
        return;
    }
    // Half a second is outputRate_ / 2 frames: at 48000 Hz that is 24000 frames.
    if (paused_ || silentFrames_.load() < outputRate_ / 2) return;
    paused_ = true;
    SetPulling(false);
}

bool AudioDevice::Pulling() const
{
    std::lock_guard lock(pauseMutex_);
    return !paused_;
}

void AudioDevice::IfResting(const std::function<void()>& action)
{
    std::lock_guard lock(pauseMutex_);
    if (paused_ && !retry_) action();
}

void AudioDevice::SetOnWake(std::function<void()> onWake)
{
    std::lock_guard lock(pauseMutex_);
    onWake_ = std::move(onWake);
}

std::vector<std::int16_t> ManualAudioDevice::Advance(std::uint32_t milliseconds)
{
    // carry_ holds milliseconds times rate. At 44100 Hz, 1 ms gives 44100, which is 44 frames with
    // 100 carried over to the next call.
    carry_ += static_cast<std::uint64_t>(milliseconds) * static_cast<std::uint64_t>(OutputRate());
    const auto frames = static_cast<int>(carry_ / 1000);
    carry_ %= 1000;
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    Mix(out.data(), frames, timeGetTime());
    return out;
}

}  // namespace Platform
