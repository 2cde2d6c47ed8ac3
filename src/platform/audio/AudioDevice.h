#pragma once

// Sound output: one buffer per sound holding the whole decoded file, mixed by our own mixer into
// the audio device. The buffers behave like the secondary buffers the sound manager was designed
// around: 16-bit PCM at any rate, mono or stereo; play once or looping from the current position;
// stop keeps the position; a play cursor in bytes of the buffer; volume in hundredths of a decibel.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

struct PcmFormat {
    int channels = 2;         // 1 or 2
    int samplesPerSec = 44100;
    int BlockAlign() const { return channels * 2; }
    int BytesPerSec() const { return BlockAlign() * samplesPerSec; }
};

constexpr int VolumeMin = -10000;  // silence
constexpr int VolumeMax = 0;       // full scale
constexpr std::uint32_t SoundBufferMinBytes = 4;
constexpr std::uint32_t SoundBufferMaxBytes = 0x0FFFFFFF;

// Linear gain of a volume in hundredths of a decibel; the minimum is true silence.
float GainFromHundredthsDb(int volume);

// A whole-file PCM buffer. Safe to use from the window thread, a decode worker, the sound tick
// and the mixer at once: the control state sits behind a small lock of the buffer's own (never
// held while anything outside the buffer runs), the volume and the written watermark are atomic.
// Bytes beyond the written watermark read as silence, so a worker may fill the buffer ahead of
// the play cursor while it plays.
class SoundBuffer {
public:
    SoundBuffer(const PcmFormat& format, std::uint32_t bytes, int outputRate);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    std::uint32_t SizeBytes() const { return size_; }
    const PcmFormat& Format() const { return format_; }

    // Copies into [offset, size): bytes past the end are dropped. False when offset >= size.
    // Writes are meant to move forward (a decoder filling the buffer in order).
    bool Write(std::uint32_t offset, const void* data, std::uint32_t bytes);
    // Bytes written so far from the start (the highest written end).
    std::uint32_t WrittenBytes() const { return written_.load(std::memory_order_acquire); }

    // The sample frame that begins at `offset` (block aligned down) into samples[0..channels).
    // False when no whole frame lies there.
    bool ReadFrame(std::uint32_t offset, std::int16_t* samples) const;

    // Starts from the current position; on a playing buffer it only changes the looping.
    void Play(bool looping);
    // Stops and keeps the position.
    void Stop();
    // False (and nothing changes) beyond the end of the buffer.
    bool SetCurrentPosition(std::uint32_t bytes);
    // The play cursor in bytes, block aligned.
    std::uint32_t GetCurrentPosition() const;
    // Turns off by itself when a one-shot reaches its end.
    bool IsPlaying() const;
    bool IsLooping() const;

    // Refused (false, previous volume kept) outside VolumeMin..VolumeMax.
    bool SetVolume(int hundredthsDb);
    int GetVolume() const { return volume_.load(std::memory_order_relaxed); }

    // The mixer: adds the next `frames` frames of this buffer, resampled to the output rate, to
    // the stereo accumulator `out` and moves the play cursor.
    void MixInto(float* out, int frames);

private:
    float SampleAt(std::uint32_t frame, int channel, std::uint32_t validFrames) const;

    const PcmFormat format_;
    const std::uint32_t size_;
    const std::uint32_t frameCount_;
    const std::uint64_t outputRate_;
    std::unique_ptr<std::uint8_t[], void (*)(void*)> data_;
    std::atomic<std::uint32_t> written_{0};
    std::atomic<int> volume_{VolumeMax};

    mutable std::mutex stateMutex_;
    // The cursor in units of 1/outputRate of a source frame: exact for any pair of rates.
    std::uint64_t position_ = 0;
    bool playing_ = false;
    bool looping_ = false;
};

// A queue of PCM pushed by a producer (a movie's sound track) on a timeline of its own, in
// seconds. Once started the stream plays each sample when the engine clock (Platform::timeGetTime)
// reaches its time: sound that comes too late is skipped, sound that comes early waits in
// silence, so the stream stays with the clock whatever the producer's or the device's pace.
class AudioStream {
public:
    AudioStream(const PcmFormat& format, int outputRate);

    const PcmFormat& Format() const { return format_; }
    // Interleaved frames of the stream's format, the first of which plays at `time`.
    void Push(const std::int16_t* samples, std::size_t frames, double time);
    void Flush();
    // From now on the timeline's `position` is heard at clock reading `clockMs` and runs with the
    // clock. Until then, and after Hold, the stream is silent and keeps what it holds.
    void Start(std::uint32_t clockMs, double position);
    void Hold();
    std::size_t QueuedFrames() const;
    // Hundredths of a decibel; values outside VolumeMin..VolumeMax are refused.
    bool SetVolume(int hundredthsDb);
    int GetVolume() const { return volume_.load(std::memory_order_relaxed); }

    // Adds `frames` output frames, the first of which is heard at clock reading `heardAtMs`.
    void MixInto(float* out, int frames, std::uint32_t heardAtMs);

private:
    struct Block {
        double time;
        std::vector<std::int16_t> samples;
    };
    double CursorTimeLocked() const;
    void SkipToLocked(double time);
    std::size_t FrontFramesLocked() const;

    const PcmFormat format_;
    const std::uint64_t outputRate_;
    std::atomic<int> volume_{VolumeMax};
    mutable std::mutex mutex_;
    std::deque<Block> blocks_;
    std::size_t queuedFrames_ = 0;
    std::size_t readFrame_ = 0;  // the next frame of the front block
    std::uint64_t phase_ = 0;    // fraction of a source frame, in 1/outputRate units
    bool started_ = false;
    bool onClock_ = false;  // playing on since it was last put on the clock
    std::uint32_t startClock_ = 0;
    double startPosition_ = 0.0;
};

// The device: makes buffers and streams and mixes every live one into stereo 16-bit output.
class AudioDevice {
public:
    explicit AudioDevice(int outputRate);
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int OutputRate() const { return outputRate_; }

    // None for a format other than 1 or 2 channels at a positive rate, or a size outside
    // SoundBufferMinBytes..SoundBufferMaxBytes. The buffer is silent (zero) until written.
    std::shared_ptr<SoundBuffer> CreateSoundBuffer(const PcmFormat& format, std::uint32_t bytes);
    std::shared_ptr<AudioStream> CreateStream(const PcmFormat& format);

    // Sums every playing buffer and stream into `frames` interleaved stereo frames, clamped; the
    // first frame is heard at clock reading `heardAtMs`. Returns whether anything could be heard
    // (a buffer playing or a stream open).
    bool Mix(std::int16_t* out, int frames, std::uint32_t heardAtMs);

    // Seconds from mixing a frame to hearing it: sound must reach a stream at least this early.
    double Latency() const { return latency_; }

    // A sound is about to start: a device that stopped pulling while nothing played resumes.
    void Wake();
    // Called regularly from a thread other than the device's: a device that has mixed only
    // silence for half a second stops pulling (its thread ends) until the next Wake; one that
    // could not start pulling again at a Wake tries again.
    void Service();
    // Whether the device is pulling sound.
    bool Pulling() const;
    // Runs `action` now if the device rests (not pulling, nothing waiting for it to start), and
    // `onWake` whenever a Wake ends such a rest; both under the lock that Wake takes, so that
    // no Wake slips between the test and the action.
    void IfResting(const std::function<void()>& action);
    void SetOnWake(std::function<void()> onWake);

protected:
    void SetOutputRate(int rate) { outputRate_ = rate; }
    void SetLatency(double seconds) { latency_ = seconds; }
    // Starts or stops the device's pulling; whether it pulls now.
    virtual bool SetPulling(bool pulling) { return pulling; }

private:
    int outputRate_;
    double latency_ = 0.0;
    std::mutex listMutex_;
    std::vector<std::weak_ptr<SoundBuffer>> buffers_;
    std::vector<std::weak_ptr<AudioStream>> streams_;
    std::vector<float> accumulator_;
    mutable std::mutex pauseMutex_;
    bool paused_ = false;
    bool retry_ = false;  // a Wake could not start the device: Service tries again
    std::function<void()> onWake_;
    std::atomic<std::int64_t> silentFrames_{0};
};

// The system's default output device through SDL at its preferred rate, stereo 16-bit; none when
// there is no audio device (the game then runs silent).
std::unique_ptr<AudioDevice> OpenSystemAudioDevice();

// A device without a thread whose time the caller advances: for tests and benchmarks.
class ManualAudioDevice : public AudioDevice {
public:
    explicit ManualAudioDevice(int outputRate = 48000) : AudioDevice(outputRate) {}
    // Mixes the output of the next `milliseconds` (whole frames; the remainder carries over),
    // heard from the clock's current reading on, and returns it as interleaved stereo samples.
    std::vector<std::int16_t> Advance(std::uint32_t milliseconds);

private:
    std::uint64_t carry_ = 0;
};

}  // namespace Platform
