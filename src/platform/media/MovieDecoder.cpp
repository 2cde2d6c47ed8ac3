#include "platform/media/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <thread>

namespace Platform::Media {
namespace {

// Containers a movie may come in. Playlists, concatenation scripts and image sequences are left
// out: a movie file must not make the player open other files or addresses.
constexpr const char* MovieContainers =
    "mpeg,mpegts,mpegvideo,m4v,avi,asf,matroska,mov,ogg,flv,nut,h264,hevc,mjpeg,ivf,mp3,wav";

// Larger pictures are refused rather than allocated.
constexpr int MaxPictureSide = 8192;
// This many packets in a row that fail to decode end the movie.
constexpr int MaxConsecutiveErrors = 64;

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

struct Decoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    bool flushed = false;  // the end of the stream was sent
    bool ended = false;    // the decoder returned its last frame
    double lastTime = -1.0;

    void Reset()
    {
        if (context) avcodec_free_context(&context);
        stream = nullptr;
        flushed = ended = false;
        lastTime = -1.0;
    }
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
    SwrContext* resampler = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    double origin = 0.0;  // container time of the movie's start, seconds
    bool readEnded = false;
    bool finished = false;
    int consecutiveErrors = 0;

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
        context->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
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
        if (c->sample_rate > 0 && c->sample_rate <= 384000 && inChannels > 0) {
            AVChannelLayout out = {};
            av_channel_layout_default(&out, inChannels >= 2 ? 2 : 1);
            AVChannelLayout in = {};
            if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, inChannels);
            else
                av_channel_layout_copy(&in, &c->ch_layout);
            rc = swr_alloc_set_opts2(&state->resampler, &out, AV_SAMPLE_FMT_S16, c->sample_rate, &in,
                                     c->sample_fmt, c->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            if (rc >= 0 && swr_init(state->resampler) >= 0) {
                info.hasAudio = true;
                info.sampleRate = c->sample_rate;
                info.channels = out.nb_channels;
            }
            av_channel_layout_uninit(&out);
        }
        if (!info.hasAudio) {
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
double FrameTime(const AVFrame* frame, Decoder& decoder, double origin, double step)
{
    double time;
    const std::int64_t stamp = frame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE)
        time = stamp * av_q2d(decoder.stream->time_base) - origin;
    else
        time = decoder.lastTime < 0.0 ? 0.0 : decoder.lastTime + step;
    if (!std::isfinite(time)) time = decoder.lastTime < 0.0 ? 0.0 : decoder.lastTime + step;
    decoder.lastTime = time;
    return std::max(0.0, time);
}

}  // namespace

MovieDecoder::Output MovieDecoder::Next()
{
    Output out;
    if (!state_ || state_->finished) return out;
    State& s = *state_;
    for (;;) {
        // Whatever the decoders hold goes out first, pictures before sound.
        if (s.video.context && !s.video.ended) {
            const int rc = avcodec_receive_frame(s.video.context, s.frame);
            if (rc >= 0) {
                out.kind = Output::Kind::Video;
                out.time = FrameTime(s.frame, s.video, s.origin, info_.frameDuration);
                out.picture.reset(new Picture);
                out.picture->frame = av_frame_alloc();
                if (!out.picture->frame) {
                    av_frame_unref(s.frame);
                    reason_ = "out of memory";
                    s.finished = true;
                    out = Output{};
                    out.kind = Output::Kind::Failed;
                    return out;
                }
                av_frame_move_ref(out.picture->frame, s.frame);
                return out;
            }
            if (rc == AVERROR_EOF) s.video.ended = true;
        }
        if (s.audio.context && !s.audio.ended) {
            const int rc = avcodec_receive_frame(s.audio.context, s.frame);
            if (rc >= 0) {
                const int inFrames = s.frame->nb_samples;
                const double step = info_.sampleRate > 0 ? double(inFrames) / info_.sampleRate : 0.0;
                out.time = FrameTime(s.frame, s.audio, s.origin, step);
                const int capacity = swr_get_out_samples(s.resampler, inFrames);
                if (capacity > 0) {
                    out.samples.resize(static_cast<std::size_t>(capacity) * info_.channels);
                    std::uint8_t* target[1] = {reinterpret_cast<std::uint8_t*>(out.samples.data())};
                    const int made = swr_convert(s.resampler, target, capacity,
                                                 const_cast<const std::uint8_t**>(s.frame->extended_data), inFrames);
                    out.samples.resize(made > 0 ? static_cast<std::size_t>(made) * info_.channels : 0);
                }
                av_frame_unref(s.frame);
                if (out.samples.empty()) continue;
                out.kind = Output::Kind::Audio;
                return out;
            }
            if (rc == AVERROR_EOF) s.audio.ended = true;
        }
        const bool videoDone = !s.video.context || s.video.ended;
        const bool audioDone = !s.audio.context || s.audio.ended;
        if (videoDone && audioDone) {
            s.finished = true;
            return out;  // End
        }
        if (s.readEnded) {
            // Both decoders were told the stream ended; one that still wants input is broken.
            if (s.video.context && !s.video.ended) s.video.ended = true;
            if (s.audio.context && !s.audio.ended) s.audio.ended = true;
            continue;
        }

        const int rc = av_read_frame(s.format, s.packet);
        if (rc < 0) {
            if (rc != AVERROR_EOF && !avio_feof(s.format->pb)) {
                reason_ = "read error: " + ErrorText(rc);
                s.finished = true;
                out.kind = Output::Kind::Failed;
                return out;
            }
            // Drain: the decoders give back what they still hold, then report their end.
            s.readEnded = true;
            for (Decoder* d : {&s.video, &s.audio}) {
                if (d->context && !d->flushed) {
                    avcodec_send_packet(d->context, nullptr);
                    d->flushed = true;
                }
            }
            continue;
        }
        Decoder* target = nullptr;
        if (s.video.stream && s.packet->stream_index == s.video.stream->index) target = &s.video;
        if (s.audio.stream && s.packet->stream_index == s.audio.stream->index) target = &s.audio;
        if (target) {
            const int sent = avcodec_send_packet(target->context, s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (++s.consecutiveErrors > MaxConsecutiveErrors) {
                    av_packet_unref(s.packet);
                    reason_ = "undecodable data: " + ErrorText(sent);
                    s.finished = true;
                    out.kind = Output::Kind::Failed;
                    return out;
                }
            } else {
                s.consecutiveErrors = 0;
            }
        }
        av_packet_unref(s.packet);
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
        d->flushed = d->ended = false;
        d->lastTime = -1.0;
    }
    if (s.resampler) swr_init(s.resampler);
    s.readEnded = false;
    s.finished = false;
    s.consecutiveErrors = 0;
    return true;
}

}  // namespace Platform::Media
