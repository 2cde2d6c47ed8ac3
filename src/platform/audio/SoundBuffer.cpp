/*
 * Holds PCM sound and mixes it, resampled by linear interpolation, into an interleaved stereo
 * float output. A SoundBuffer is filled in place by Write, possibly while it plays. Write raises
 * an atomic written mark, so unfilled frames mix as silence. An AudioStream instead queues
 * timestamped blocks and, once Start ties a timeline position to a millisecond clock, plays them
 * when the clock says they are due. Both classes keep the cursor in fixed point: whole source
 * frames plus a remainder counted in output-rate units. Play state and the cursor sit behind a
 * mutex that the mixer also takes.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioDevice.h"

namespace Platform {

// Hundredths of a decibel to a linear factor, 10^(v/2000): -600 gives about 0.501. The ends of the
// range are pinned to exact silence and exact unity.
float GainFromHundredthsDb(int volume)
{
    if (volume <= VolumeMin) return 0.0f;
    if (volume >= VolumeMax) return 1.0f;
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

// frameCount_ rounds down to whole frames, so a trailing partial frame is never played. A failed
// calloc leaves data_ null, and Write then refuses every write.
SoundBuffer::SoundBuffer(const PcmFormat& format, std::uint32_t bytes, int outputRate)
    : format_(format),
      size_(bytes),
      frameCount_(bytes / static_cast<std::uint32_t>(format.BlockAlign())),
      outputRate_(static_cast<std::uint64_t>(outputRate)),
      // calloc: the pages of a large buffer are committed only as the decoder fills them.
      data_(static_cast<std::uint8_t*>(std::calloc(bytes, 1)), &std::free)
{
}

SoundBuffer::~SoundBuffer() = default;

bool SoundBuffer::Write(std::uint32_t offset, const void* data, std::uint32_t bytes)
{
    if (!data_ || offset >= size_) return false;
    // Copies only what fits: offset 100, 50 bytes, size 120 copies 20.
    const std::uint32_t count = std::min(bytes, size_ - offset);
    std::memcpy(data_.get() + offset, data, count);
    const std::uint32_t end = offset + count;
    std::uint32_t seen = written_.load(std::memory_order_relaxed);
    // written_ only ever rises. A failed exchange reloads `seen`, so the loop stops as soon as
    // another writer has already raised the mark to `end` or beyond.
    while (seen < end && !written_.compare_exchange_weak(seen, end, std::memory_order_release)) {
    }
    return true;
}

bool SoundBuffer::ReadFrame(std::uint32_t offset, std::int16_t* samples) const
{
    const auto align = static_cast<std::uint32_t>(format_.BlockAlign());
    const std::uint32_t frame = offset / align;
    if (frame >= frameCount_) return false;
    // Frames past the written mark read as zero rather than as whatever the buffer holds there.
    const std::uint32_t valid = WrittenBytes() / align;
    for (int c = 0; c < format_.channels; ++c) {
        samples[c] = 0;
        if (frame < valid) std::memcpy(&samples[c], data_.get() + frame * align + c * 2, 2);
    }
    return true;
}

void SoundBuffer::Play(bool looping)
{
    std::lock_guard lock(stateMutex_);
    looping_ = looping;
    playing_ = true;
}

void SoundBuffer::Stop()
{
    std::lock_guard lock(stateMutex_);
    playing_ = false;
}

bool SoundBuffer::SetCurrentPosition(std::uint32_t bytes)
{
    if (bytes >= size_) return false;
    std::lock_guard lock(stateMutex_);
    // Byte offsets round down to a frame, then scale to the fixed-point cursor. With BlockAlign 4
    // and rate 48000, byte 402 becomes frame 100 and position 4,800,000.
    position_ = static_cast<std::uint64_t>(bytes / static_cast<std::uint32_t>(format_.BlockAlign())) * outputRate_;
    return true;
}

std::uint32_t SoundBuffer::GetCurrentPosition() const
{
    std::lock_guard lock(stateMutex_);
    // Drops the fractional remainder and reports the start of the current frame in bytes.
    return static_cast<std::uint32_t>(position_ / outputRate_) * static_cast<std::uint32_t>(format_.BlockAlign());
}

bool SoundBuffer::IsPlaying() const
{
    std::lock_guard lock(stateMutex_);
    return playing_;
}

bool SoundBuffer::IsLooping() const
{
    std::lock_guard lock(stateMutex_);
    return looping_;
}

bool SoundBuffer::SetVolume(int hundredthsDb)
{
    if (hundredthsDb < VolumeMin || hundredthsDb > VolumeMax) return false;
    volume_.store(hundredthsDb, std::memory_order_relaxed);
    return true;
}

// Frames not yet written contribute silence to the mix.
float SoundBuffer::SampleAt(std::uint32_t frame, int channel, std::uint32_t validFrames) const
{
    if (frame >= validFrames) return 0.0f;
    std::int16_t s;
    std::memcpy(&s, data_.get() + static_cast<std::size_t>(frame) * format_.BlockAlign() + channel * 2, 2);
    return static_cast<float>(s);
}

// Adds into `out`, two floats per output frame, so several sounds can be mixed into one buffer.
// The gain is read before locking because the volume is atomic.
void SoundBuffer::MixInto(float* out, int frames)
{
    const float gain = GainFromHundredthsDb(GetVolume());
    std::lock_guard lock(stateMutex_);
    if (!playing_) return;
    // An empty buffer would otherwise reach the modulo by frameCount_ below.
    if (frameCount_ == 0) {
        playing_ = false;
        return;
    }
    const std::uint32_t validFrames =
        std::min(WrittenBytes() / static_cast<std::uint32_t>(format_.BlockAlign()), frameCount_);
    const std::uint64_t rate = outputRate_;
    const std::uint64_t step = static_cast<std::uint64_t>(format_.samplesPerSec);
    // The per-output-frame step, split into whole frames and a remainder. At 22050 source and
    // 44100 output, stepFrames is 0 and stepRemainder is 22050. The cursor then advances one frame
    // every second output frame, and t alternates between 0 and 0.5.
    const std::uint64_t stepFrames = step / rate;
    const std::uint64_t stepRemainder = step % rate;
    const float invRate = 1.0f / static_cast<float>(rate);
    const bool stereo = format_.channels == 2;

    std::uint64_t frame = position_ / rate;
    std::uint64_t remainder = position_ % rate;
    for (int i = 0; i < frames; ++i) {
        if (frame >= frameCount_) {
            if (!looping_) {
                playing_ = false;
                break;
            }
            frame %= frameCount_;
        }
        // At zero gain the sample math is skipped, but the cursor still advances, so a muted sound
        // keeps its place.
        if (gain != 0.0f) {
            const auto f = static_cast<std::uint32_t>(frame);
            std::uint32_t next = f + 1;
            // The last frame interpolates toward the first when looping; otherwise it holds its
            // own value.
            if (next >= frameCount_) next = looping_ ? 0 : f;
            const float t = static_cast<float>(remainder) * invRate;
            if (stereo) {
                const float l0 = SampleAt(f, 0, validFrames), l1 = SampleAt(next, 0, validFrames);
                const float r0 = SampleAt(f, 1, validFrames), r1 = SampleAt(next, 1, validFrames);
                out[2 * i] += (l0 + (l1 - l0) * t) * gain;
                out[2 * i + 1] += (r0 + (r1 - r0) * t) * gain;
            } else {
                const float s0 = SampleAt(f, 0, validFrames), s1 = SampleAt(next, 0, validFrames);
                const float s = (s0 + (s1 - s0) * t) * gain;
                out[2 * i] += s;
                out[2 * i + 1] += s;
            }
        }
        frame += stepFrames;
        remainder += stepRemainder;
        if (remainder >= rate) {
            remainder -= rate;
            ++frame;
        }
    }
    // Settles the cursor left past the end by the final step of the loop.
    if (frame >= frameCount_) {
        if (looping_) {
            frame %= frameCount_;
        } else {
            // A one-shot stops at its end and its cursor stays there.
            playing_ = false;
            frame = frameCount_;
            remainder = 0;
        }
    }
    position_ = frame * rate + remainder;
}

namespace {

// A stream that plays on is put back on the clock once it is this far off; less is left alone, so
// that the ragged timing of the device's requests never cuts the sound. A stream that starts (or
// starts again after running dry) is put on the clock exactly.
constexpr double StreamTolerance = 0.020;

}  // namespace

AudioStream::AudioStream(const PcmFormat& format, int outputRate)
    : format_(format), outputRate_(static_cast<std::uint64_t>(outputRate))
{
}

// Copies frames × channels samples. Null, empty or non-finite input is ignored. queuedFrames_
// counts every frame of every block, including those already read from the front block.
void AudioStream::Push(const std::int16_t* samples, std::size_t frames, double time)
{
    if (!samples || frames == 0 || !std::isfinite(time)) return;
    const auto channels = static_cast<std::size_t>(format_.channels);
    std::lock_guard lock(mutex_);
    blocks_.push_back(Block{time, std::vector<std::int16_t>(samples, samples + frames * channels)});
    queuedFrames_ += frames;
}

// Clearing onClock_ makes the next pushed block snap to the clock exactly.
void AudioStream::Flush()
{
    std::lock_guard lock(mutex_);
    blocks_.clear();
    queuedFrames_ = 0;
    readFrame_ = 0;
    phase_ = 0;
    onClock_ = false;
}

// Ties timeline `position` (seconds) to `clockMs`. The first block after it is aligned exactly,
// not within the loose tolerance.
void AudioStream::Start(std::uint32_t clockMs, double position)
{
    std::lock_guard lock(mutex_);
    started_ = true;
    startClock_ = clockMs;
    startPosition_ = position;
    onClock_ = false;
}

// Stops mixing but keeps the queue and the cursor, so a later Start resumes from them.
void AudioStream::Hold()
{
    std::lock_guard lock(mutex_);
    started_ = false;
}

std::size_t AudioStream::QueuedFrames() const
{
    std::lock_guard lock(mutex_);
    // Subtracts the frames already consumed from the front block.
    return queuedFrames_ - (blocks_.empty() ? 0 : readFrame_);
}

bool AudioStream::SetVolume(int hundredthsDb)
{
    if (hundredthsDb < VolumeMin || hundredthsDb > VolumeMax) return false;
    volume_.store(hundredthsDb, std::memory_order_relaxed);
    return true;
}

std::size_t AudioStream::FrontFramesLocked() const
{
    return blocks_.front().samples.size() / static_cast<std::size_t>(format_.channels);
}

double AudioStream::CursorTimeLocked() const
{
    // Block time plus the cursor's frame and fraction in seconds. A block at 2.0 s with 48000 Hz
    // source and readFrame_ 24000 gives 2.5 s.
    const double frame = double(readFrame_) + double(phase_) / double(outputRate_);
    return blocks_.front().time + frame / format_.samplesPerSec;
}

// Drops every block that ends before `time` and moves forward within the block that holds it,
// never backward. A time past all blocks empties the queue.
void AudioStream::SkipToLocked(double time)
{
    while (!blocks_.empty()) {
        const std::size_t frames = FrontFramesLocked();
        const double offset = (time - blocks_.front().time) * format_.samplesPerSec;
        if (offset < double(frames)) {
            const auto target = static_cast<std::size_t>(std::max(0.0, std::floor(offset)));
            if (target > readFrame_) {
                readFrame_ = target;
                phase_ = 0;
            }
            return;
        }
        queuedFrames_ -= frames;
        blocks_.pop_front();
        readFrame_ = 0;
        phase_ = 0;
    }
}

void AudioStream::MixInto(float* out, int frames, std::uint32_t heardAtMs)
{
    const float gain = GainFromHundredthsDb(GetVolume());
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto step = static_cast<std::uint64_t>(format_.samplesPerSec);
    const double rate = double(outputRate_);
    const float invRate = 1.0f / static_cast<float>(outputRate_);
    std::lock_guard lock(mutex_);
    if (!started_) return;
    // The timeline's time of the output frame `i`, from the clock (wrapping like the clock).
    const double first = startPosition_ + static_cast<std::int32_t>(heardAtMs - startClock_) / 1000.0;
    int i = 0;
    while (i < frames && !blocks_.empty()) {
        const double now = first + i / rate;
        const double ahead = CursorTimeLocked() - now;
        // Until a block plays on time, alignment is held to half an output frame.
        const double tolerance = onClock_ ? StreamTolerance : 0.5 / rate;
        if (ahead > tolerance) {
            // Not due yet: silence until it is.
            const auto wait = static_cast<int>(std::min(double(frames - i), std::ceil(ahead * rate)));
            // At least one frame, so the loop always makes progress.
            i += std::max(wait, 1);
            continue;
        }
        if (ahead < -tolerance) {
            // Due already (the producer or the device fell behind): the clock wins. Less than a
            // frame behind there is nothing to skip, and the sound plays on.
            const std::size_t before = readFrame_;
            const std::size_t blocks = blocks_.size();
            SkipToLocked(now);
            // If the skip moved the cursor, the new position is checked against the clock again.
            // If nothing moved (less than a frame behind), the code falls through and plays.
            if (readFrame_ != before || blocks_.size() != blocks) continue;
        }
        // On time: play the front block without looking at the clock again.
        onClock_ = true;
        const std::vector<std::int16_t>& samples = blocks_.front().samples;
        const std::size_t blockFrames = FrontFramesLocked();
        const std::int16_t* next = blocks_.size() > 1 ? blocks_[1].samples.data() : nullptr;
        while (i < frames && readFrame_ < blockFrames) {
            const std::int16_t* s0 = samples.data() + readFrame_ * channels;
            // At the end of a block, the next block's first frame is the interpolation partner;
            // without a next block, the last frame repeats.
            const std::int16_t* s1 = readFrame_ + 1 < blockFrames ? s0 + channels : (next ? next : s0);
            const float t = static_cast<float>(phase_) * invRate;
            float value[2] = {0.0f, 0.0f};
            for (std::size_t c = 0; c < channels; ++c)
                value[c] = (float(s0[c]) + (float(s1[c]) - float(s0[c])) * t) * gain;
            out[2 * i] += value[0];
            out[2 * i + 1] += channels == 2 ? value[1] : value[0];
            ++i;
            phase_ += step;
            // The same fixed-point advance as SoundBuffer: phase_ carries whole frames into
            // readFrame_ and keeps the rest below outputRate_.
            readFrame_ += static_cast<std::size_t>(phase_ / outputRate_);
            phase_ %= outputRate_;
        }
        if (readFrame_ >= blockFrames) {
            // The next block is played on from where this one ended, unless its time says otherwise.
            const std::size_t over = readFrame_ - blockFrames;
            queuedFrames_ -= blockFrames;
            blocks_.pop_front();
            readFrame_ = over;
            if (!blocks_.empty() && readFrame_ >= FrontFramesLocked()) readFrame_ = FrontFramesLocked();
        }
    }
    if (blocks_.empty()) onClock_ = false;  // ran dry: what comes next is put on the clock exactly
}

}  // namespace Platform
