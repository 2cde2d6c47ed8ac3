#include "platform/media/MovieDecoder.h"

#include "platform/media/FfmpegLibraries.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string_view>
#include <thread>

#include <sched.h>

namespace Platform::Media {
namespace {

// The processors this process may run on (a CPU set given by the player or a container), not
// all the machine has: more decoding threads than that only wait on each other.
unsigned UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::thread::hardware_concurrency();
}

// Containers a movie may come in. Playlists, concatenation scripts and image sequences are left
// out: a movie file must not make the player open other files or addresses.
constexpr const char* MovieContainers =
    "mpeg,mpegts,mpegvideo,m4v,avi,asf,matroska,mov,ogg,flv,nut,h264,hevc,mjpeg,ivf,mp3,wav";

// Larger pictures are refused rather than allocated.
constexpr int MaxPictureSide = 8192;
// This many packets in a row that fail to decode end the movie.
constexpr int MaxConsecutiveErrors = 64;
// Packets read ahead for the other stream are held up to this much; a file that keeps a stream's
// data further from the other's makes that stream wait instead of filling memory.
constexpr std::size_t MaxQueuedPacketBytes = 16u << 20;
constexpr std::size_t MaxQueuedPackets = 8192;
// Sound of more channels or higher rates than this is not decoded.
constexpr int MaxSoundChannels = 64;
constexpr int MaxSoundRate = 384000;

// Streams without a header, where the first byte is also the first packet: the way back to their
// start is a seek to byte 0. A timestamp seek to the start of an MPEG program stream can report
// success and leave the demuxer at the end of the file, so a looping movie would never restart.
bool RewindsByByte(const AVInputFormat* format)
{
    if (!format || (format->flags & AVFMT_NO_BYTE_SEEK)) return false;
    const std::string_view name = format->name;
    for (const std::string_view candidate : {"mpeg", "mpegts", "mpegvideo", "m4v", "h264", "hevc"})
        if (name == candidate) return true;
    return false;
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class PacketQueue {
public:
    ~PacketQueue() { Clear(); }
    bool Empty() const { return packets_.empty(); }
    bool Full() const { return bytes_ >= MaxQueuedPacketBytes || packets_.size() >= MaxQueuedPackets; }
    void Push(AVPacket* packet)
    {
        bytes_ += static_cast<std::size_t>(std::max(packet->size, 0));
        packets_.push_back(packet);
    }
    AVPacket* Pop()
    {
        AVPacket* packet = packets_.front();
        packets_.pop_front();
        bytes_ -= static_cast<std::size_t>(std::max(packet->size, 0));
        return packet;
    }
    void Clear()
    {
        for (AVPacket*& packet : packets_) av_packet_free(&packet);
        packets_.clear();
        bytes_ = 0;
    }

private:
    std::deque<AVPacket*> packets_;
    std::size_t bytes_ = 0;
};

struct Decoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    PacketQueue packets;   // read from the file, not yet sent to the decoder
    bool flushed = false;  // the end of the stream was sent
    bool ended = false;    // the decoder returned its last frame
    int consecutiveErrors = 0;
    double lastTime = -1.0;

    void Reset()
    {
        if (context) avcodec_free_context(&context);
        stream = nullptr;
        packets.Clear();
        flushed = ended = false;
        consecutiveErrors = 0;
        lastTime = -1.0;
    }
};

// The form of decoded sound a resampler was made for.
struct SoundForm {
    AVChannelLayout layout = {};
    int rate = 0;
    int format = -1;

    SoundForm() = default;
    SoundForm(const SoundForm&) = delete;
    SoundForm& operator=(const SoundForm&) = delete;
    ~SoundForm() { av_channel_layout_uninit(&layout); }
};

}  // namespace

struct MovieDecoder::Picture {
    AVFrame* frame = nullptr;
};

void MovieDecoder::PictureDeleter::operator()(Picture* picture) const noexcept
{
    if (!picture) return;
    av_frame_free(&picture->frame);
    delete picture;
}

struct MovieDecoder::State {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    Decoder video;
    Decoder audio;
    SwrContext* resampler = nullptr;  // from `form` to the movie's output; none while a form is refused
    SoundForm form;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    double origin = 0.0;  // container time of the movie's start, seconds
    bool readEnded = false;
    bool finished = false;

    // Makes the resampler from a form of decoded sound to the movie's output form. False,
    // without a resampler, for a form it cannot take; the form is remembered either way so that
    // the following frames of the same form are judged without a new attempt.
    bool Reconfigure(const MovieInfo& info, const AVChannelLayout& layout, int rate, int sampleFormat)
    {
        swr_free(&resampler);
        av_channel_layout_uninit(&form.layout);
        form.rate = rate;
        form.format = sampleFormat;
        if (av_channel_layout_copy(&form.layout, &layout) < 0) return false;
        const int channels = layout.nb_channels;
        if (channels <= 0 || channels > MaxSoundChannels || rate <= 0 || rate > MaxSoundRate || sampleFormat < 0 ||
            sampleFormat >= AV_SAMPLE_FMT_NB)
            return false;
        AVChannelLayout in = {};
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&layout))
            av_channel_layout_default(&in, channels);
        else
            av_channel_layout_copy(&in, &layout);
        AVChannelLayout out = {};
        av_channel_layout_default(&out, info.channels);
        const int rc = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, info.sampleRate, &in,
                                           static_cast<AVSampleFormat>(sampleFormat), rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (rc < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return false;
        }
        return true;
    }

    bool SameForm(const AVFrame* frame) const
    {
        return frame->sample_rate == form.rate && frame->format == form.format &&
               av_channel_layout_compare(&frame->ch_layout, &form.layout) == 0;
    }

    ~State()
    {
        video.Reset();
        audio.Reset();
        swr_free(&resampler);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (format) avformat_close_input(&format);
        if (io) avio_closep(&io);  // opened by us, so the container layer leaves it open
    }
};

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::IsOpen() const { return state_ != nullptr; }

void MovieDecoder::Close()
{
    state_.reset();
    info_ = MovieInfo{};
}

namespace {

bool OpenCodec(AVFormatContext* format, AVMediaType type, Decoder& decoder)
{
    const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (index < 0) return false;
    AVStream* stream = format->streams[index];
    if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) return false;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return false;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    context->pkt_timebase = stream->time_base;
    if (type == AVMEDIA_TYPE_VIDEO) {
        // A few threads are plenty for pictures of a game's size, and several movies may run at once.
        context->thread_count = static_cast<int>(std::clamp(UsableProcessors(), 1u, 4u));
        context->thread_type = FF_THREAD_SLICE | FF_THREAD_FRAME;
    }
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    decoder.context = context;
    decoder.stream = stream;
    return true;
}

}  // namespace

bool MovieDecoder::Open(const std::string& path, std::string* reason)
{
    Close();
    if (std::string why; !LoadFfmpeg(&why)) {
        reason_ = std::move(why);
        if (reason) *reason = reason_;
        return false;
    }
    // Damaged movies are expected input; their reasons reach the caller, not the terminal.
    av_log_set_level(AV_LOG_FATAL);
    auto state = std::make_unique<State>();
    auto fail = [&](std::string why) {
        state.reset();
        info_ = MovieInfo{};
        reason_ = std::move(why);
        if (reason) *reason = reason_;
        return false;
    };

    // The file is opened here, not by name through the container layer, so that neither the name's
    // extension nor a protocol prefix in it has a say in how it is read.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int rc = avio_open2(&state->io, ("file:" + path).c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return fail("cannot open the file: " + ErrorText(rc));

    AVFormatContext* format = avformat_alloc_context();
    if (!format) return fail("out of memory");
    format->pb = state->io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->protocol_whitelist = av_strdup("file");
    format->format_whitelist = av_strdup(MovieContainers);
    rc = avformat_open_input(&format, "", nullptr, nullptr);
    if (rc < 0) return fail("not a movie: " + ErrorText(rc));
    state->format = format;
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) return fail("unreadable streams: " + ErrorText(rc));

    MovieInfo info;
    if (OpenCodec(format, AVMEDIA_TYPE_VIDEO, state->video)) {
        const AVCodecContext* c = state->video.context;
        if (c->width <= 0 || c->height <= 0 || c->width > MaxPictureSide || c->height > MaxPictureSide)
            return fail("unsupported picture size");
        info.hasVideo = true;
        info.width = c->width;
        info.height = c->height;
        AVRational rate = state->video.stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = state->video.stream->r_frame_rate;
        info.frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
        if (!(info.frameDuration > 0.0 && info.frameDuration < 10.0)) info.frameDuration = 1.0 / 30.0;
    }
    if (OpenCodec(format, AVMEDIA_TYPE_AUDIO, state->audio)) {
        const AVCodecContext* c = state->audio.context;
        const int inChannels = c->ch_layout.nb_channels;
        if (c->sample_rate > 0 && c->sample_rate <= MaxSoundRate && inChannels > 0 && inChannels <= MaxSoundChannels) {
            // Mono stays mono; everything else becomes stereo, for the whole movie.
            info.sampleRate = c->sample_rate;
            info.channels = inChannels >= 2 ? 2 : 1;
            info.hasAudio = state->Reconfigure(info, c->ch_layout, c->sample_rate, c->sample_fmt);
        }
        if (!info.hasAudio) {
            info.sampleRate = info.channels = 0;
            swr_free(&state->resampler);
            state->audio.Reset();
        }
    }
    if (!info.hasVideo && !info.hasAudio) return fail("no stream that can be decoded");
    // Time 0 is the first picture (sound that starts earlier is played from 0 on).
    const double formatStart = format->start_time != AV_NOPTS_VALUE ? format->start_time / double(AV_TIME_BASE) : 0.0;
    state->origin = formatStart;
    if (info.hasVideo && state->video.stream->start_time != AV_NOPTS_VALUE)
        state->origin = state->video.stream->start_time * av_q2d(state->video.stream->time_base);
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        const double end = formatStart + format->duration / double(AV_TIME_BASE) - state->origin;
        if (end > 0.0) info.duration = end;
    }
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->packet || !state->frame) return fail("out of memory");
    state_ = std::move(state);
    info_ = info;
    reason_.clear();
    return true;
}

namespace {

// Seconds from the start of the movie of a decoded frame; frames without a time follow the last one.
// Sound may start before the first picture (negative times): the player lets the clock skip it.
double FrameTime(const AVFrame* frame, Decoder& decoder, double origin, double step, bool pictures)
{
    double time;
    const std::int64_t stamp = frame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE)
        time = stamp * av_q2d(decoder.stream->time_base) - origin;
    else
        time = decoder.lastTime < 0.0 ? 0.0 : decoder.lastTime + step;
    if (!std::isfinite(time)) time = decoder.lastTime < 0.0 ? 0.0 : decoder.lastTime + step;
    decoder.lastTime = time;
    return pictures ? std::max(0.0, time) : time;
}

}  // namespace

MovieDecoder::Output MovieDecoder::NextPicture() { return Decode(true); }

MovieDecoder::Output MovieDecoder::NextSound() { return Decode(false); }

MovieDecoder::Output MovieDecoder::Fail(std::string why)
{
    reason_ = std::move(why);
    state_->finished = true;
    Output out;
    out.kind = Output::Kind::Failed;
    return out;
}

// Turns the decoded sound in the work frame into the movie's output form. Frames in a form the
// resampler was not made for (a track that changes its channels or rate midway) get a new
// resampler first; a form that cannot be resampled is dropped.
bool MovieDecoder::ConvertSound(Output& out)
{
    State& s = *state_;
    AVFrame* frame = s.frame;
    const int inFrames = frame->nb_samples;
    if (inFrames <= 0 || !frame->extended_data) return false;
    if (!s.SameForm(frame)) s.Reconfigure(info_, frame->ch_layout, frame->sample_rate, frame->format);
    if (!s.resampler) return false;
    const int capacity = swr_get_out_samples(s.resampler, inFrames);
    if (capacity <= 0) return false;
    out.samples.resize(static_cast<std::size_t>(capacity) * info_.channels);
    std::uint8_t* target[1] = {reinterpret_cast<std::uint8_t*>(out.samples.data())};
    const int made = swr_convert(s.resampler, target, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                 inFrames);
    out.samples.resize(made > 0 ? static_cast<std::size_t>(made) * info_.channels : 0);
    return !out.samples.empty();
}

MovieDecoder::Output MovieDecoder::Decode(bool pictures)
{
    Output out;
    if (!state_ || state_->finished) return out;
    State& s = *state_;
    Decoder& d = pictures ? s.video : s.audio;
    Decoder& other = pictures ? s.audio : s.video;
    for (;;) {
        if (!d.context || d.ended) return out;  // End
        const int received = avcodec_receive_frame(d.context, s.frame);
        if (received >= 0) {
            if (pictures) {
                out.kind = Output::Kind::Video;
                out.time = FrameTime(s.frame, d, s.origin, info_.frameDuration, true);
                out.picture.reset(new Picture);
                out.picture->frame = av_frame_alloc();
                if (!out.picture->frame) {
                    av_frame_unref(s.frame);
                    return Fail("out of memory");
                }
                av_frame_move_ref(out.picture->frame, s.frame);
                return out;
            }
            const double step = s.frame->sample_rate > 0 ? double(s.frame->nb_samples) / s.frame->sample_rate : 0.0;
            out.time = FrameTime(s.frame, d, s.origin, step, false);
            const bool converted = ConvertSound(out);
            av_frame_unref(s.frame);
            if (!converted) continue;
            out.kind = Output::Kind::Audio;
            return out;
        }
        if (received == AVERROR_EOF) {
            d.ended = true;
            return out;  // End
        }
        // The decoder wants input: this stream's next packet, read from the file if need be.
        if (d.packets.Empty()) {
            if (s.readEnded) {
                if (d.flushed) {
                    d.ended = true;  // a decoder that still wants input after its end is broken
                    return out;
                }
                // Drain: the decoder gives back what it still holds, then reports its end.
                avcodec_send_packet(d.context, nullptr);
                d.flushed = true;
                continue;
            }
            if (other.context && !other.ended && other.packets.Full()) {
                out.kind = Output::Kind::Waiting;
                return out;
            }
            const int rc = av_read_frame(s.format, s.packet);
            if (rc < 0) {
                if (rc != AVERROR_EOF && !avio_feof(s.format->pb)) return Fail("read error: " + ErrorText(rc));
                s.readEnded = true;
                continue;
            }
            Decoder* owner = nullptr;
            if (s.video.stream && s.packet->stream_index == s.video.stream->index) owner = &s.video;
            if (s.audio.stream && s.packet->stream_index == s.audio.stream->index) owner = &s.audio;
            if (owner && !owner->ended) {
                AVPacket* kept = av_packet_alloc();
                if (!kept) {
                    av_packet_unref(s.packet);
                    return Fail("out of memory");
                }
                av_packet_move_ref(kept, s.packet);
                owner->packets.Push(kept);
            }
            av_packet_unref(s.packet);
            continue;
        }
        AVPacket* packet = d.packets.Pop();
        const int sent = avcodec_send_packet(d.context, packet);
        av_packet_free(&packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            if (++d.consecutiveErrors > MaxConsecutiveErrors) return Fail("undecodable data: " + ErrorText(sent));
        } else {
            d.consecutiveErrors = 0;
        }
    }
}

bool MovieDecoder::ToDib(const Picture& picture, std::uint8_t* dib)
{
    if (!state_ || !info_.hasVideo || !picture.frame || !dib) return false;
    const AVFrame* frame = picture.frame;
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) return false;
    State& s = *state_;
    // A picture whose size changed midway is scaled to the size the movie opened with.
    s.scaler = sws_getCachedContext(s.scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    info_.width, info_.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (!s.scaler) return false;
    const int pitch = DibPitch(info_.width);
    // A negative stride writes the top row of the picture last: rows come out bottom-up.
    std::uint8_t* rows[4] = {dib + static_cast<std::size_t>(info_.height - 1) * pitch, nullptr, nullptr, nullptr};
    const int strides[4] = {-pitch, 0, 0, 0};
    return sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, rows, strides) > 0;
}

bool MovieDecoder::Seek(double seconds)
{
    if (!state_) return false;
    State& s = *state_;
    if (!(seconds > 0.0)) seconds = 0.0;
    const auto target = static_cast<std::int64_t>((s.origin + seconds) * AV_TIME_BASE);
    int rc = -1;
    if (seconds == 0.0 && RewindsByByte(s.format->iformat)) rc = av_seek_frame(s.format, -1, 0, AVSEEK_FLAG_BYTE);
    if (rc < 0) rc = avformat_seek_file(s.format, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0);
    if (rc < 0) rc = av_seek_frame(s.format, -1, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && seconds == 0.0) rc = av_seek_frame(s.format, -1, 0, AVSEEK_FLAG_BYTE);
    if (rc < 0) {
        reason_ = "cannot seek: " + ErrorText(rc);
        return false;
    }
    for (Decoder* d : {&s.video, &s.audio}) {
        if (!d->context) continue;
        avcodec_flush_buffers(d->context);
        d->packets.Clear();
        d->flushed = d->ended = false;
        d->consecutiveErrors = 0;
        d->lastTime = -1.0;
    }
    if (s.resampler) swr_init(s.resampler);
    s.readEnded = false;
    s.finished = false;
    return true;
}

}  // namespace Platform::Media
