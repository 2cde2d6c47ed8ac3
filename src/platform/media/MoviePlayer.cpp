#include "platform/media/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "log/Log.h"
#include "platform/system/Clock.h"

namespace Platform::Media {
namespace {

// Sound reaches the sink this far ahead of its time, so that the device never starves.
constexpr double SoundLead = 0.25;
// Sound decoded further ahead than this (a file that stores it far from its pictures) goes to the
// sink at once instead of piling up here.
constexpr double MaxQueuedSound = 2.0;
// The longest sleep between two looks at the clock; the clock may be a test's, moved by hand.
constexpr std::uint32_t MaxWaitMs = 5;
// Stream times are not whole milliseconds: a picture is due up to this much before its time.
constexpr double DueTolerance = 0.0005;

void LogFailure(const std::string& path) { Logging::Write("ムービーファイルの読み込みに失敗しました。(" + path + ")"); }

}  // namespace

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() { Close(); }

void MoviePlayer::SetFrameSink(FrameSink* sink) { frameSink_ = sink; }

void MoviePlayer::SetAudioSink(AudioSink* sink)
{
    audioSink_ = sink;
    if (audioSink_ && info_.hasAudio) {
        audioSink_->BeginSound(info_.sampleRate, info_.channels);
        audioSink_->SetSoundVolume(volume_.load());
    }
}

bool MoviePlayer::Open(const std::string& path)
{
    Close();
    path_ = path;
    std::string reason;
    if (!decoder_.Open(path, &reason)) {
        LogFailure(path);
        endOfStream_.store(true);
        return false;
    }
    info_ = decoder_.Info();
    if (info_.hasVideo) dib_.assign(static_cast<std::size_t>(DibPitch(info_.width)) * info_.height, 0);
    {
        std::lock_guard lock(mutex_);
        stopTimeKnown_ = info_.duration > 0.0;
        stopTime_ = stopTimeKnown_ ? info_.duration : 0.0;
        stoppedPosition_ = 0.0;
        basePosition_ = 0.0;
    }
    pictures_.clear();
    sounds_.clear();
    queuedSamples_ = 0;
    decoderDone_ = false;
    soundEnd_ = 0.0;
    lastPictureTime_ = -1.0;
    endOfStream_.store(false);
    if (audioSink_ && info_.hasAudio) {
        audioSink_->BeginSound(info_.sampleRate, info_.channels);
        audioSink_->SetSoundVolume(volume_.load());
    }
    return true;
}

void MoviePlayer::Close()
{
    Stop();
    decoder_.Close();
    info_ = MovieInfo{};
    pictures_.clear();
    sounds_.clear();
    queuedSamples_ = 0;
    dib_.clear();
    dib_.shrink_to_fit();
    endOfStream_.store(true);
}

bool MoviePlayer::IsOpen() const { return decoder_.IsOpen(); }

bool MoviePlayer::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void MoviePlayer::Run()
{
    std::lock_guard lock(mutex_);
    if (running_ || !decoder_.IsOpen()) return;
    running_ = true;
    stopRequested_ = false;
    baseClock_ = Platform::timeGetTime();
    basePosition_ = stoppedPosition_;
    thread_ = std::thread(&MoviePlayer::ThreadMain, this);
}

void MoviePlayer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        stopRequested_ = true;
    }
    wake_.notify_all();
    thread_.join();
    bool rewind = false;
    double target = 0.0;
    {
        std::lock_guard lock(mutex_);
        stoppedPosition_ = PositionLocked();
        running_ = false;
        stopRequested_ = false;
        rewind = seekRequested_;
        target = seekTarget_;
        seekRequested_ = false;
    }
    if (rewind) Rewind(target);
    if (audioSink_ && info_.hasAudio) audioSink_->FlushSound();
}

double MoviePlayer::PositionLocked() const
{
    if (endOfStream_.load()) return stopTime_;
    if (!running_) return stoppedPosition_;
    const std::uint32_t elapsed = Platform::timeGetTime() - baseClock_;  // wraps like the clock
    double position = basePosition_ + elapsed / 1000.0;
    if (stopTimeKnown_ && position > stopTime_) position = stopTime_;
    return position;
}

double MoviePlayer::CurrentPosition() const
{
    std::lock_guard lock(mutex_);
    return PositionLocked();
}

double MoviePlayer::StopTime() const
{
    std::lock_guard lock(mutex_);
    if (stopTimeKnown_) return stopTime_;
    return std::numeric_limits<double>::infinity();
}

void MoviePlayer::SetCurrentPosition(double seconds)
{
    if (!decoder_.IsOpen()) return;
    if (!(seconds > 0.0)) seconds = 0.0;
    {
        std::lock_guard lock(mutex_);
        endOfStream_.store(false);
        if (running_) {
            seekRequested_ = true;
            seekTarget_ = seconds;
            baseClock_ = Platform::timeGetTime();
            basePosition_ = seconds;
        } else {
            stoppedPosition_ = seconds;
        }
    }
    if (IsRunning()) {
        wake_.notify_all();
        return;
    }
    Rewind(seconds);
}

bool MoviePlayer::SetVolume(int hundredthsDb)
{
    if (hundredthsDb < MinVolume || hundredthsDb > MaxVolume) return false;
    volume_.store(hundredthsDb);
    if (audioSink_ && info_.hasAudio) audioSink_->SetSoundVolume(hundredthsDb);
    return true;
}

void MoviePlayer::Rewind(double seconds)
{
    pictures_.clear();
    sounds_.clear();
    queuedSamples_ = 0;
    lastPictureTime_ = -1.0;
    soundEnd_ = seconds;
    decoderDone_ = false;
    if (audioSink_ && info_.hasAudio) audioSink_->FlushSound();
    if (!decoder_.Seek(seconds)) {
        // Without a way back the movie stays finished.
        decoderDone_ = true;
        std::lock_guard lock(mutex_);
        FinishLocked();
    }
}

void MoviePlayer::FinishLocked()
{
    if (endOfStream_.load()) return;
    if (!stopTimeKnown_) {
        stopTime_ = PositionLocked();
        stopTimeKnown_ = true;
    }
    endOfStream_.store(true, std::memory_order_release);
}

void MoviePlayer::ReportFailure() { LogFailure(path_); }

void MoviePlayer::DecodeAhead(double position)
{
    while (!decoderDone_) {
        const bool wanted = info_.hasVideo ? pictures_.size() < 2
                                           : sounds_.empty() || sounds_.back().time < position + SoundLead;
        if (!wanted) return;
        MovieDecoder::Output out = decoder_.Next();
        switch (out.kind) {
        case MovieDecoder::Output::Kind::Video:
            pictures_.push_back(Picture{out.time, std::move(out.picture)});
            break;
        case MovieDecoder::Output::Kind::Audio: {
            const double frames = double(out.samples.size()) / info_.channels;
            soundEnd_ = std::max(soundEnd_, out.time + frames / info_.sampleRate);
            queuedSamples_ += out.samples.size();
            sounds_.push_back(Sound{out.time, std::move(out.samples)});
            break;
        }
        case MovieDecoder::Output::Kind::Failed:
            ReportFailure();
            decoderDone_ = true;
            break;
        case MovieDecoder::Output::Kind::End:
            decoderDone_ = true;
            break;
        }
    }
}

void MoviePlayer::WriteDueSound(double position, bool all)
{
    const std::size_t maxQueued = static_cast<std::size_t>(MaxQueuedSound * info_.sampleRate) * info_.channels;
    while (!sounds_.empty() &&
           (all || sounds_.front().time <= position + SoundLead || queuedSamples_ > maxQueued)) {
        Sound sound = std::move(sounds_.front());
        sounds_.pop_front();
        queuedSamples_ -= sound.samples.size();
        if (audioSink_ && volume_.load() > MinVolume)
            audioSink_->WriteSound(sound.samples.data(), static_cast<int>(sound.samples.size()) / info_.channels);
    }
}

void MoviePlayer::ThreadMain()
{
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        if (seekRequested_) {
            const double target = seekTarget_;
            seekRequested_ = false;
            lock.unlock();
            Rewind(target);
            lock.lock();
            continue;
        }
        if (endOfStream_.load()) {
            wake_.wait(lock, [this] { return stopRequested_ || seekRequested_; });
            continue;
        }

        double position = PositionLocked();
        lock.unlock();
        DecodeAhead(position);
        WriteDueSound(position, false);
        lock.lock();
        if (stopRequested_ || seekRequested_) continue;

        position = PositionLocked();
        double due = std::numeric_limits<double>::infinity();  // the position at which to look again
        if (!pictures_.empty()) {
            if (pictures_.front().time <= position + DueTolerance) {
                // A picture whose successor is due as well is late: skip it to catch up.
                const bool late = pictures_.size() >= 2 && pictures_[1].time <= position + DueTolerance;
                Picture picture = std::move(pictures_.front());
                pictures_.pop_front();
                if (late) continue;
                lock.unlock();
                if (decoder_.ToDib(*picture.picture, dib_.data()) && frameSink_)
                    frameSink_->DeliverFrame(dib_.data(), info_.width, info_.height, DibPitch(info_.width),
                                             picture.time);
                lastPictureTime_ = picture.time;
                lock.lock();
                continue;
            }
            due = pictures_.front().time;
        }
        if (!sounds_.empty()) due = std::min(due, sounds_.front().time - SoundLead);
        if (decoderDone_ && pictures_.empty()) {
            if (info_.hasVideo) {
                // The last picture is out: the rest of the sound goes to the sink in one go.
                lock.unlock();
                WriteDueSound(position, true);
                lock.lock();
                FinishLocked();
                continue;
            }
            if (sounds_.empty()) {
                // The position stops at the stop time, which may fall short of the last block.
                const double end = stopTimeKnown_ ? std::min(soundEnd_, stopTime_) : soundEnd_;
                if (position >= end) {
                    FinishLocked();
                    continue;
                }
                due = std::min(due, end);
            }
        }
        std::uint32_t waitMs = MaxWaitMs;
        if (std::isfinite(due)) {
            const double left = std::ceil((due - position) * 1000.0);
            waitMs = static_cast<std::uint32_t>(std::clamp(left, 1.0, double(MaxWaitMs)));
        }
        wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
    }
}

}  // namespace Platform::Media
