#pragma once

// Plays one movie file: a decode thread hands every picture to a frame sink at its presentation
// time, measured on the engine clock (Platform::timeGetTime, which tests replace), and the sound
// track to an audio sink as 16-bit PCM ahead of its time, stamped with that time and scheduled
// against the same clock. The owner controls it from its own thread: run, stop, position, stop
// time, end of stream, volume.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/MovieDecoder.h"

namespace Platform::Media {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // On the decode thread, at the picture's presentation time `time` (seconds from the start).
    // `dib` holds `height` rows of `pitch` bytes (DibPitch(width)), three bytes a pixel in the
    // order blue, green, red, the bottom row of the picture first. Valid only during the call.
    virtual void DeliverFrame(const std::uint8_t* dib, int width, int height, int pitch, double time) = 0;
};

// The movie's sound. The sink plays every sample at its time on the engine clock: what was
// written before StartSound waits, what comes too late is skipped. BeginSound, SetSoundVolume,
// StartSound (on Run) and HoldSound (on Stop) come from the owner's thread; WriteSound, and
// FlushSound and StartSound when rewinding, from the decode thread, possibly while the owner sets
// the volume: an implementation guards its own state.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // The format of all samples that follow: interleaved signed 16-bit, 1 or 2 channels.
    virtual void BeginSound(int sampleRate, int channels) = 0;
    // `frames` frames, the first of which belongs to `time` seconds of the movie.
    virtual void WriteSound(double time, const std::int16_t* samples, int frames) = 0;
    // From now on the movie's time `position` is heard at clock reading `clockMs`, and the movie's
    // time runs with the clock. Until then, and after HoldSound, the sink is silent and keeps what
    // was written.
    virtual void StartSound(std::uint32_t clockMs, double position) = 0;
    virtual void HoldSound() = 0;
    // Hundredths of a decibel, -10000 (silent) to 0 (full).
    virtual void SetSoundVolume(int hundredthsDb) = 0;
    // Drops what was written and not played yet.
    virtual void FlushSound() = 0;
    // Seconds from handing sound to the device to hearing it: sound is written at least this far
    // ahead of the clock.
    virtual double SoundLatency() const { return 0.0; }
};

class MoviePlayer {
public:
    static constexpr int MinVolume = -10000;
    static constexpr int MaxVolume = 0;

    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Sinks are not owned; set them before Open and keep them alive until Close.
    void SetFrameSink(FrameSink* sink);
    void SetAudioSink(AudioSink* sink);

    // Opens the file by its content and leaves the movie stopped at its start. On failure logs
    // "ムービーファイルの読み込みに失敗しました。(path)" and reports the end of the stream, as
    // if the movie had already played.
    bool Open(const std::string& path);
    // Stops and releases the file. Twice in a row is harmless.
    void Close();
    bool IsOpen() const;

    bool HasVideo() const { return info_.hasVideo; }
    bool HasAudio() const { return info_.hasAudio; }
    int VideoWidth() const { return info_.width; }
    int VideoHeight() const { return info_.height; }

    // Starts the decode thread from the current position; nothing while running or not open.
    void Run();
    // Stops the decode thread and keeps the position. No sink is called once Stop returns. The
    // caller must not hold a lock that its frame sink takes.
    void Stop();
    bool IsRunning() const;

    // Seconds from the start; equals StopTime() once the end was reached.
    double CurrentPosition() const;
    // The movie's length in seconds.
    double StopTime() const;
    // Continues from `seconds` (0 starts the movie again) and clears the end of the stream.
    void SetCurrentPosition(double seconds);
    // True once the last picture was delivered and the clock has passed the end of the sound,
    // when decoding failed (once what was decoded has played), or when the file could not be
    // opened.
    bool EndOfStream() const { return endOfStream_.load(std::memory_order_acquire); }

    // Refuses values outside -10000..0 and keeps the previous one.
    bool SetVolume(int hundredthsDb);
    int Volume() const { return volume_.load(); }

private:
    struct Picture {
        double time;
        MovieDecoder::PicturePtr picture;
    };

    void ThreadMain();
    void DecodeAhead(double position);
    void Rewind(double seconds);
    void ReportFailure();
    double PositionLocked() const;
    double ClockPositionLocked() const;
    bool PlayedOutLocked() const;
    void FinishLocked();
    void ResetDecodeState(double position);

    MovieDecoder decoder_;
    MovieInfo info_;
    std::string path_;
    FrameSink* frameSink_ = nullptr;
    AudioSink* audioSink_ = nullptr;
    std::vector<std::uint8_t> dib_;

    // Decode state: used by the decode thread while it runs, by the owner otherwise.
    std::deque<Picture> pictures_;
    bool picturesDone_ = false;
    bool soundDone_ = false;
    double soundEnd_ = 0.0;  // the movie time up to which sound was decoded
    double soundLatency_ = 0.0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool seekRequested_ = false;
    double seekTarget_ = 0.0;
    std::uint32_t baseClock_ = 0;   // the clock reading at which basePosition_ was current
    double basePosition_ = 0.0;
    double stoppedPosition_ = 0.0;  // the position while not running
    double stopTime_ = 0.0;
    bool stopTimeKnown_ = false;
    std::atomic<bool> endOfStream_{true};
    std::atomic<int> volume_{0};
};

}  // namespace Platform::Media
