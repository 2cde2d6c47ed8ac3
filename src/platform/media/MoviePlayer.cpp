#include "platform/media/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "log/Log.h"
#include "platform/system/Clock.h"

namespace Platform::Media {
namespace {

// Sound is decoded and handed to the sink this far beyond the clock plus the device's latency, so
// that a late wake of the decode thread never leaves the device without sound.
constexpr double SoundLead = 0.25;
// Pictures decoded ahead of the one that is due.
constexpr std::size_t PicturesAhead = 2;
// When the pictures wait for the sound's packets to be taken (a file that keeps its sound far
// ahead of its pictures), sound is decoded beyond the lead; what lies further ahead than this is
// dropped rather than held.
constexpr double MaxSoundAhead = 2.0;
// Sound is waited for up to this long past the movie's stop time (which a container may estimate
// from the last picture's time); stamps beyond it are damage, not sound to wait for.
constexpr double MaxSoundTail = 1.0;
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
    soundLatency_ = audioSink_ ? std::max(0.0, audioSink_->SoundLatency()) : 0.0;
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
    ResetDecodeState(0.0);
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
    if (audioSink_ && info_.hasAudio) audioSink_->FlushSound();
    decoder_.Close();
    info_ = MovieInfo{};
    ResetDecodeState(0.0);
    dib_.clear();
    dib_.shrink_to_fit();
    endOfStream_.store(true);
}

void MoviePlayer::ResetDecodeState(double position)
{
    pictures_.clear();
    picturesDone_ = !info_.hasVideo;
    soundDone_ = !info_.hasAudio;
    soundEnd_ = position;
}

bool MoviePlayer::IsOpen() const { return decoder_.IsOpen(); }

bool MoviePlayer::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void MoviePlayer::Run()
{
    double position;
    {
        std::lock_guard lock(mutex_);
        if (running_ || !decoder_.IsOpen()) return;
        position = stoppedPosition_;
    }
    // Pre-roll: the first pictures and enough sound are ready before the clock starts, so that
    // the sound starts with the pictures and without a gap.
    if (!endOfStream_.load()) DecodeAhead(position);
    std::lock_guard lock(mutex_);
    running_ = true;
    stopRequested_ = false;
    baseClock_ = Platform::timeGetTime();
    basePosition_ = position;
    if (audioSink_ && info_.hasAudio) audioSink_->StartSound(baseClock_, basePosition_);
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
    // The sound already handed over waits for the next Run, which goes on from here.
    if (audioSink_ && info_.hasAudio) audioSink_->HoldSound();
    if (rewind) Rewind(target);
}

double MoviePlayer::ClockPositionLocked() const
{
    if (!running_) return stoppedPosition_;
    const std::uint32_t elapsed = Platform::timeGetTime() - baseClock_;  // wraps like the clock
    return basePosition_ + elapsed / 1000.0;
}

double MoviePlayer::PositionLocked() const
{
    if (endOfStream_.load()) return stopTime_;
    double position = ClockPositionLocked();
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
    ResetDecodeState(seconds);
    if (audioSink_ && info_.hasAudio) audioSink_->FlushSound();
    if (!decoder_.Seek(seconds)) {
        // Without a way back the movie stays finished.
        picturesDone_ = soundDone_ = true;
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

bool MoviePlayer::PlayedOutLocked() const
{
    if (!picturesDone_ || !pictures_.empty() || !soundDone_) return false;
    // The sound is heard at its time on the clock, so it has played once the clock is past its
    // end, measured without the stop at the stop time.
    const double end = stopTimeKnown_ ? std::min(soundEnd_, stopTime_ + MaxSoundTail) : soundEnd_;
    return ClockPositionLocked() >= end;
}

void MoviePlayer::ReportFailure()
{
    // The movie ends once what was decoded has played.
    LogFailure(path_);
    picturesDone_ = soundDone_ = true;
}

void MoviePlayer::DecodeAhead(double position)
{
    using Kind = MovieDecoder::Output::Kind;
    const double soundTarget = position + soundLatency_ + SoundLead;
    for (bool progress = true; progress;) {
        progress = false;
        bool picturesWait = false;
        if (!picturesDone_ && pictures_.size() < PicturesAhead) {
            MovieDecoder::Output out = decoder_.NextPicture();
            if (out.kind == Kind::Failed) return ReportFailure();
            picturesDone_ = out.kind == Kind::End;
            picturesWait = out.kind == Kind::Waiting;
            if (out.kind == Kind::Video) {
                pictures_.push_back(Picture{out.time, std::move(out.picture)});
                progress = true;
            }
        }
        // Waiting sound: the pictures are taken first, as the clock comes to them.
        if (!soundDone_ && (soundEnd_ < soundTarget || picturesWait)) {
            MovieDecoder::Output out = decoder_.NextSound();
            if (out.kind == Kind::Failed) return ReportFailure();
            soundDone_ = out.kind == Kind::End;
            if (out.kind == Kind::Audio) {
                const int frames = static_cast<int>(out.samples.size()) / info_.channels;
                soundEnd_ = std::max(soundEnd_, out.time + double(frames) / info_.sampleRate);
                if (audioSink_ && volume_.load() > MinVolume && out.time < soundTarget + MaxSoundAhead)
                    audioSink_->WriteSound(out.time, out.samples.data(), frames);
                progress = true;
            }
        }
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
            // The sound of the new position is scheduled from the moment the position was set.
            if (audioSink_ && info_.hasAudio) audioSink_->StartSound(baseClock_, basePosition_);
            continue;
        }
        if (endOfStream_.load()) {
            wake_.wait(lock, [this] { return stopRequested_ || seekRequested_; });
            continue;
        }

        double position = PositionLocked();
        lock.unlock();
        DecodeAhead(position);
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
                lock.lock();
                continue;
            }
            due = pictures_.front().time;
        }
        if (PlayedOutLocked()) {
            FinishLocked();
            continue;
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
