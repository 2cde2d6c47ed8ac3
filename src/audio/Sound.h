#pragma once

// One Ogg Vorbis file decoded in full, as 16-bit PCM, into one sound buffer that holds the whole
// file. Opening decodes the first second on the caller's thread; a worker thread of the sound's
// own decodes the rest while the sound may already be playing. In the stepped mode (tests) the
// worker is no thread: the rest is decoded block by block by StepWorker, on the caller's thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace Audio {

// Also selects the sub-folder of the sound folder (SoundFolders) and one master volume.
enum SoundType : int {
    SoundTypeBgm = 0,
    SoundTypeSe = 1,
    SoundTypeVoice = 2,
};

enum SoundState : int {
    SoundStateClosed = 0,
    SoundStateLoaded = 1,
    SoundStateStopped = 2,
    SoundStatePlaying = 3,
    SoundStatePaused = 5,
    SoundStateFadingOut = 6,
    SoundStateLowering = 8,
    SoundStateRestoring = 9,
};

// The whole bytes of an archived file, read by the decoder through the four stream callbacks.
class OggMemoryFileMediator {
public:
    OggMemoryFileMediator(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    virtual ~OggMemoryFileMediator() = default;

    // The archived file at that disk path, or none when it is not in an archive.
    static std::unique_ptr<OggMemoryFileMediator> Create(const std::string& path);

    // The decoder's callbacks; `source` is the mediator. Close deletes it.
    static std::size_t Read(void* destination, std::size_t size, std::size_t count, void* source);
    static int Seek(void* source, std::int64_t offset, int origin);
    static int Close(void* source);
    static long Tell(void* source);

    std::uint32_t Size() const { return static_cast<std::uint32_t>(data_.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return data_; }
    std::uint32_t Position() const { return position_; }

private:
    std::vector<std::uint8_t> data_;
    std::uint32_t position_ = 0;
};

class Sound {
public:
    static constexpr std::uint32_t BlockBytes = 10240;
    // Consecutive decoder errors after which a stream counts as broken and decoding ends.
    static constexpr int MaxConsecutiveErrors = 16;

    // How the rest of a long file is decoded: on a thread (the game), or by StepWorker calls only.
    // Set before sounds open; a sound keeps the mode it was opened in.
    enum class WorkerMode { Thread, Stepped };
    static void SetWorkerMode(WorkerMode mode);

    explicit Sound(SoundType kind);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Opens the stream (from the archives when resources are packed, else from disk), creates the
    // buffer and decodes the first second; state 1 on success. False on any failure, with
    // nothing left open.
    bool Open(Platform::AudioDevice& device, const std::string& path, std::uint32_t loopStart,
              std::uint32_t loopEnd);
    // Decodes the next block into the buffer; true at the end of the stream.
    bool DecodeBlock();
    // Stepped mode: decodes the next block of the rest; true once nothing is left to decode.
    bool StepWorker();
    // Stops, ends the worker (it finishes at most its current block), releases everything; state 0.
    void Close();
    // The loudness at the play cursor: the mean magnitude of that frame's samples, 0 to 32768.
    std::uint16_t GetLevel() const;

    SoundType Kind() const { return kind_; }
    Platform::SoundBuffer* Buffer() const { return buffer_.get(); }
    const Platform::PcmFormat& Format() const { return format_; }
    std::uint32_t BytesPerSecond() const { return static_cast<std::uint32_t>(format_.BytesPerSec()); }
    std::uint32_t DecodedBytes() const { return decoded_.load(std::memory_order_acquire); }
    bool HasWorker() const { return worker_.joinable() || stepping_; }
    std::uint32_t LoopStart() const { return loopStart_; }
    std::uint32_t LoopEnd() const { return loopEnd_; }

    // Kept for the sound manager, under its lock.
    int paused = 0;
    int state = SoundStateClosed;
    int loop = 0;

private:
    struct Decoder;

    void WorkerLoop();

    const SoundType kind_;
    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<Platform::SoundBuffer> buffer_;
    Platform::PcmFormat format_{0, 0};
    std::atomic<std::uint32_t> decoded_{0};
    std::thread worker_;
    std::atomic<int> stop_{0};
    bool stepping_ = false;
    int consecutiveErrors_ = 0;
    bool broken_ = false;
    std::uint32_t loopStart_ = 0;
    std::uint32_t loopEnd_ = 0;
};

}  // namespace Audio
