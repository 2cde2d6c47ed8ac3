#include "audio/Sound.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/VorbisSetup.h"
#include "io/FileManager.h"
#include "io/ResourceFile.h"

namespace Audio {

struct Sound::Decoder {
    OggVorbis_File file{};
};

// ---- OggMemoryFileMediator ------------------------------------------------------------------

std::unique_ptr<OggMemoryFileMediator> OggMemoryFileMediator::Create(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!IO::ReadResourceFile(path, bytes)) return nullptr;
    return std::make_unique<OggMemoryFileMediator>(std::move(bytes));
}

std::size_t OggMemoryFileMediator::Read(void* destination, std::size_t size, std::size_t count, void* source)
{
    auto* self = static_cast<OggMemoryFileMediator*>(source);
    std::size_t n = size * count;
    if (n == 0) return 0;
    std::memset(destination, 0, n);
    const std::size_t left = self->data_.size() - self->position_;
    if (n > left) n = left;
    if (n == 0) return 0;  // at the end, or an empty file: there is nothing to copy from
    std::memcpy(destination, self->data_.data() + self->position_, n);
    self->position_ += static_cast<std::uint32_t>(n);
    return n;
}

int OggMemoryFileMediator::Seek(void* source, std::int64_t offset, int origin)
{
    auto* self = static_cast<OggMemoryFileMediator*>(source);
    // Only the low 32 bits of the offset count, in the arithmetic of 32-bit positions.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
    std::int64_t position;
    switch (origin) {
    case SEEK_SET: position = low; break;
    case SEEK_CUR: position = static_cast<std::int64_t>(self->position_) + low; break;
    case SEEK_END: position = static_cast<std::int64_t>(self->data_.size()) + low; break;
    default: return -1;
    }
    if (position < 0 || position > static_cast<std::int64_t>(self->data_.size())) return -1;
    self->position_ = static_cast<std::uint32_t>(position);
    return 0;
}

int OggMemoryFileMediator::Close(void* source)
{
    delete static_cast<OggMemoryFileMediator*>(source);
    return 0;
}

long OggMemoryFileMediator::Tell(void* source)
{
    return static_cast<long>(static_cast<OggMemoryFileMediator*>(source)->position_);
}

// ---- Sound ------------------------------------------------------------------------------------

namespace {
std::atomic<Sound::WorkerMode> workerMode{Sound::WorkerMode::Thread};

// A stream whose setup would crash the decoder is refused before the decoder sees it.
bool DiskFileIsSafe(const std::string& path)
{
    // Read without a stream: a library stream throws on a name that opens but cannot be read (a
    // folder), and nothing may escape a reader of outside content.
    std::vector<std::uint8_t> bytes;
    if (!IO::ReadDiskFile(path, bytes)) return false;
    return VorbisSetupsAreSafe(bytes.data(), bytes.size());
}

}  // namespace

void Sound::SetWorkerMode(WorkerMode mode) { workerMode.store(mode); }

Sound::Sound(SoundType kind) : kind_(kind) {}

Sound::~Sound() { Close(); }

bool Sound::Open(Platform::AudioDevice& device, const std::string& path, std::uint32_t loopStart,
                 std::uint32_t loopEnd)
{
    if (buffer_) return false;
    auto decoder = std::make_unique<Decoder>();
    if (IO::ReadsFromArchives(IO::ResourceKind::Asset)) {
        std::unique_ptr<OggMemoryFileMediator> mediator = OggMemoryFileMediator::Create(path);
        if (!mediator) return false;
        if (!VorbisSetupsAreSafe(mediator->Bytes().data(), mediator->Bytes().size())) return false;
        const ov_callbacks callbacks{&OggMemoryFileMediator::Read, &OggMemoryFileMediator::Seek,
                                     &OggMemoryFileMediator::Close, &OggMemoryFileMediator::Tell};
        // On success the decoder owns the mediator and frees it through the close callback; on
        // failure it forgets it without closing, so it stays ours to free.
        if (ov_open_callbacks(mediator.get(), &decoder->file, nullptr, 0, callbacks) < 0) return false;
        mediator.release();
    } else {
        const std::string diskPath = IO::ResolveDiskPath(path);
        if (diskPath.empty() || !DiskFileIsSafe(diskPath)) return false;
        // Opened close-on-exec ("e"): a program started meanwhile (the link opener) does not
        // inherit it. The decoder closes it once it has taken it; a refused file stays ours.
        std::FILE* file = std::fopen(diskPath.c_str(), "rbe");
        if (file == nullptr) return false;
        if (ov_open_callbacks(file, &decoder->file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
            std::fclose(file);
            return false;
        }
    }

    loopStart_ = loopStart;
    loopEnd_ = loopEnd;
    const vorbis_info* info = ov_info(&decoder->file, -1);
    const double seconds = ov_time_total(&decoder->file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 384000 ||
        !(seconds > 0.0)) {
        ov_clear(&decoder->file);
        return false;
    }
    format_ = Platform::PcmFormat{info->channels, static_cast<int>(info->rate)};
    const double bytes = seconds * format_.BytesPerSec();
    if (bytes > static_cast<double>(Platform::SoundBufferMaxBytes)) {
        ov_clear(&decoder->file);
        return false;
    }
    decoded_.store(0);
    consecutiveErrors_ = 0;
    broken_ = false;
    buffer_ = device.CreateSoundBuffer(format_, static_cast<std::uint32_t>(bytes));
    if (!buffer_) {
        ov_clear(&decoder->file);
        return false;
    }
    decoder_ = std::move(decoder);

    const std::uint32_t bytesPerMs = BytesPerSecond() / 1000;
    bool done = DecodeBlock();
    while (!done) {
        if (bytesPerMs != 0 && DecodedBytes() / bytesPerMs > 1000) {
            stop_.store(0);
            if (workerMode.load() == WorkerMode::Stepped) stepping_ = true;
            else worker_ = std::thread([this] { WorkerLoop(); });
            break;
        }
        done = DecodeBlock();
    }
    if (!HasWorker() && broken_) {
        // Headers fine but no audio the decoder can read: a broken file, not a sound.
        Close();
        return false;
    }
    state = SoundStateLoaded;
    return true;
}

bool Sound::DecodeBlock()
{
    if (!buffer_ || !decoder_) return true;
    char block[BlockBytes];
    std::memset(block, 0, sizeof block);
    int section = 0;
    const long n = ov_read(&decoder_->file, block, static_cast<int>(BlockBytes), 0, 2, 1, &section);
    if (n == 0) return true;
    if (n < 0) {
        // A hole or a bad page loses this block; a decoder that never recovers ends the stream.
        if (++consecutiveErrors_ >= MaxConsecutiveErrors) {
            broken_ = DecodedBytes() == 0;
            return true;
        }
        return false;
    }
    consecutiveErrors_ = 0;
    const std::uint32_t offset = DecodedBytes();
    if (!buffer_->Write(offset, block, static_cast<std::uint32_t>(n))) return false;
    decoded_.store(offset + static_cast<std::uint32_t>(n), std::memory_order_release);
    return false;
}

void Sound::WorkerLoop()
{
    for (;;) {
        const bool stopRequested = stop_.load() != 0;
        if (stopRequested) break;
        if (DecodeBlock()) break;
    }
}

bool Sound::StepWorker()
{
    if (!stepping_) return true;
    if (DecodeBlock()) stepping_ = false;
    return !stepping_;
}

void Sound::Close()
{
    if (!buffer_) return;
    stepping_ = false;
    paused = 0;
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
    state = SoundStateStopped;
    stop_.store(1);
    if (worker_.joinable()) worker_.join();
    buffer_.reset();
    if (decoder_) {
        ov_clear(&decoder_->file);  // for an archived file this frees the mediator
        decoder_.reset();
    }
    state = SoundStateClosed;
}

std::uint16_t Sound::GetLevel() const
{
    if (!buffer_ || format_.channels == 0) return 0;
    std::int16_t samples[2] = {0, 0};
    if (!buffer_->ReadFrame(buffer_->GetCurrentPosition(), samples)) return 0;
    int sum = 0;
    for (int c = 0; c < format_.channels; ++c) sum += std::abs(static_cast<int>(samples[c]));
    return static_cast<std::uint16_t>(sum / format_.channels);
}

}  // namespace Audio
