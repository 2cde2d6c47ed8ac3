/*
 * Encodes a MovieDescription into an MPEG-1 system stream with MPEG-1 video and MP2 sound through
 * FFmpeg. EncodeMovie runs one Writer. Writer::Run calls Setup once, which checks the description
 * and opens the muxer, the encoders, the file, the header, the picture buffer and the scaler. Run
 * then draws, converts and sends each picture, keeps the sound interleaved just ahead of it, sends
 * the remaining sound, drains both encoders and writes the trailer. Each failing step stores its
 * text in reason_, and Fail prefixes the path into the caller's error string.
 */
#include "MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <vector>

namespace Sample {
namespace {

struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// Turns a negative FFmpeg return code into readable text; the zeroed buffer keeps the result
// terminated.
std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class Writer {
public:
    Writer(const std::filesystem::path& path, const MovieDescription& movie) : path_(path), movie_(movie) {}

    // The output context is the one FFmpeg object not held by a unique_ptr; its file is closed
    // before the context is freed, since freeing the context does not close it.
    ~Writer()
    {
        if (output_) {
            if (output_->pb) avio_closep(&output_->pb);
            avformat_free_context(output_);
        }
    }

    bool Run(std::string* error)
    {
        if (!Setup()) return Fail(error);
        // Sample frames of sound per picture; with 44100 Hz and 30 fps that is 1470, and 0 for a
        // silent movie.
        const std::int64_t audioFramesPerVideoFrame =
            movie_.sampleRate > 0 ? movie_.sampleRate / movie_.framesPerSecond : 0;
        // With 1470 per picture and 1152-frame MP2 packets, frame 0 lets sound be written up to
        // 2940: three packets starting at 0, 1152 and 2304, leaving audioWritten_ at 3456.
        for (int i = 0; i < movie_.frameCount; ++i) {
            if (video_ && !WriteVideo(i)) return Fail(error);
            // Keep the sound a little ahead of the pictures so both streams interleave closely.
            while (audio_ && audioWritten_ < (i + 2) * audioFramesPerVideoFrame &&
                   audioWritten_ < TotalAudioFrames()) {
                if (!WriteAudio()) return Fail(error);
            }
        }
        // Also the only audio loop that does any work for a sound-only movie, where video_ is
        // null.
        while (audio_ && audioWritten_ < TotalAudioFrames()) {
            if (!WriteAudio()) return Fail(error);
        }
        // Draining sends a null frame, so each encoder releases the packets it still holds before
        // the trailer is written.
        if ((video_ && !Drain(video_.get(), videoStream_)) || (audio_ && !Drain(audio_.get(), audioStream_)))
            return Fail(error);
        const int rc = av_write_trailer(output_);
        if (rc < 0) return Fail(error, "write trailer: " + ErrorText(rc));
        return true;
    }

private:
    // Multiplies before dividing so fractions are not lost: 10 frames at 22050 Hz and 30 fps give
    // 220500 / 30 = 7350.
    std::int64_t TotalAudioFrames() const
    {
        return static_cast<std::int64_t>(movie_.frameCount) * movie_.sampleRate / movie_.framesPerSecond;
    }

    // An empty reason keeps the one already set by Setup or Reason, else the initial "unknown
    // failure".
    bool Fail(std::string* error, std::string reason = {})
    {
        if (!reason.empty()) reason_ = std::move(reason);
        if (error) *error = path_.string() + ": " + reason_;
        return false;
    }

    bool Setup()
    {
        const bool withVideo = static_cast<bool>(movie_.drawFrame);
        // YUV 4:2:0 halves both chroma dimensions, so a picture needs even, positive sizes; a
        // movie without pictures must have sound.
        if ((withVideo && (movie_.width <= 0 || movie_.height <= 0 || movie_.width % 2 || movie_.height % 2)) ||
            movie_.framesPerSecond <= 0 || movie_.frameCount <= 0 || (!withVideo && movie_.sampleRate <= 0)) {
            reason_ = "bad movie description";
            return false;
        }
        const std::string name = path_.string();
        // The "mpeg" muxer is named explicitly, so the file's extension does not choose the
        // format.
        int rc = avformat_alloc_output_context2(&output_, nullptr, "mpeg", name.c_str());
        if (rc < 0 || !output_) return Reason("no MPEG system stream muxer: " + ErrorText(rc));

        if (movie_.drawFrame) {
            const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
            if (!videoCodec) return Reason("no MPEG-1 video encoder");
            video_.reset(avcodec_alloc_context3(videoCodec));
            video_->width = movie_.width;
            video_->height = movie_.height;
            video_->time_base = AVRational{1, movie_.framesPerSecond};
            video_->framerate = AVRational{movie_.framesPerSecond, 1};
            video_->pix_fmt = AV_PIX_FMT_YUV420P;
            video_->gop_size = 15;
            video_->max_b_frames = movie_.maxBFrames;
            av_opt_set(video_->priv_data, "motion_est", "epzs", 0);
            video_->me_range = 16;
            // A fixed quantiser: global_quality is the description's quantiser in lambda units, 3
            // by default.
            video_->flags |= AV_CODEC_FLAG_QSCALE;
            video_->global_quality = FF_QP2LAMBDA * movie_.quality;
            // Not a target for the quantiser-driven encoder: it sizes the system stream's mux rate.
            video_->bit_rate = static_cast<std::int64_t>(movie_.width) * movie_.height * movie_.framesPerSecond / 4;
            // Every context field must be set before opening; the stream's parameters are then
            // copied from the opened context.
            rc = avcodec_open2(video_.get(), videoCodec, nullptr);
            if (rc < 0) return Reason("open MPEG-1 video encoder: " + ErrorText(rc));
            videoStream_ = avformat_new_stream(output_, nullptr);
            avcodec_parameters_from_context(videoStream_->codecpar, video_.get());
            // Only a request: writing the header may change a stream's time base, which is why
            // Send rescales every packet.
            videoStream_->time_base = video_->time_base;
        }

        if (movie_.sampleRate > 0) {
            const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
            if (!audioCodec) return Reason("no MP2 encoder");
            audio_.reset(avcodec_alloc_context3(audioCodec));
            audio_->sample_fmt = AV_SAMPLE_FMT_S16;
            audio_->sample_rate = movie_.sampleRate;
            av_channel_layout_default(&audio_->ch_layout, movie_.channels);
            // 96 kbit/s for mono, 192 kbit/s for any other channel count.
            audio_->bit_rate = movie_.channels == 1 ? 96000 : 192000;
            audio_->time_base = AVRational{1, movie_.sampleRate};
            rc = avcodec_open2(audio_.get(), audioCodec, nullptr);
            if (rc < 0) return Reason("open MP2 encoder: " + ErrorText(rc));
            audioStream_ = avformat_new_stream(output_, nullptr);
            avcodec_parameters_from_context(audioStream_->codecpar, audio_.get());
            audioStream_->time_base = audio_->time_base;
        }

        // A folder that cannot be made is not reported here; avio_open then fails with its own
        // reason.
        std::error_code ignored;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
        rc = avio_open(&output_->pb, name.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) return Reason("create file: " + ErrorText(rc));
        rc = avformat_write_header(output_, nullptr);
        if (rc < 0) return Reason("write header: " + ErrorText(rc));

        if (movie_.drawFrame) {
            picture_.reset(av_frame_alloc());
            picture_->format = AV_PIX_FMT_YUV420P;
            picture_->width = movie_.width;
            picture_->height = movie_.height;
            // One picture buffer is kept for the whole movie; WriteVideo makes it writable again
            // before each use.
            if (av_frame_get_buffer(picture_.get(), 0) < 0) return Reason("picture buffer");
            // Three bytes per RGB pixel: 320 pixels wide gives 960 bytes a row.
            rgbPitch_ = movie_.width * 3;
            // The scaler's vector code reads a little past the last row: padded as FFmpeg asks.
            rgb_.assign(static_cast<std::size_t>(rgbPitch_) * movie_.height + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            scale_.reset(sws_getContext(movie_.width, movie_.height, AV_PIX_FMT_RGB24, movie_.width, movie_.height,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!scale_) return Reason("colour conversion");
        }
        // One packet is reused for every receive in Send.
        packet_.reset(av_packet_alloc());
        return true;
    }

    bool Reason(std::string reason)
    {
        reason_ = std::move(reason);
        return false;
    }

    bool WriteVideo(int index)
    {
        movie_.drawFrame(index, rgb_.data(), rgbPitch_);
        if (av_frame_make_writable(picture_.get()) < 0) return Reason("picture not writable");
        const std::uint8_t* source[1] = {rgb_.data()};
        const int sourcePitch[1] = {rgbPitch_};
        sws_scale(scale_.get(), source, sourcePitch, 0, movie_.height, picture_->data, picture_->linesize);
        // The video time base is 1/framesPerSecond, so the frame index serves as its timestamp.
        picture_->pts = index;
        return Send(video_.get(), videoStream_, picture_.get());
    }

    bool WriteAudio()
    {
        // When the encoder reports no frame size, 1152, the MP2 frame length, is used.
        const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1152;
        Frame frame(av_frame_alloc());
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = movie_.sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
        frame->nb_samples = frameSize;
        if (av_frame_get_buffer(frame.get(), 0) < 0) return Reason("sound buffer");
        auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
        // Zeroing makes silence of the part of the last packet past the end, and of every packet
        // when synthesize is empty. With 44100 frames in total, the 39th packet starts at 43776;
        // only 324 are filled, the other 828 stay silent, and audioWritten_ becomes 44928, which
        // ends both audio loops.
        std::fill(samples, samples + static_cast<std::size_t>(frameSize) * movie_.channels, std::int16_t{0});
        const std::int64_t left = TotalAudioFrames() - audioWritten_;
        const int count = static_cast<int>(std::min<std::int64_t>(left, frameSize));
        if (movie_.synthesize) movie_.synthesize(audioWritten_, samples, count);
        frame->pts = audioWritten_;
        audioWritten_ += frameSize;
        return Send(audio_.get(), audioStream_, frame.get());
    }

    // Sends one frame, or null to drain, then writes every packet the encoder yields. EAGAIN (more
    // input wanted) and EOF (fully drained) end the loop normally; any other code fails.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        int rc = avcodec_send_frame(codec, frame);
        if (rc < 0) return Reason("encode: " + ErrorText(rc));
        while ((rc = avcodec_receive_packet(codec, packet_.get())) >= 0) {
            av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            rc = av_interleaved_write_frame(output_, packet_.get());
            if (rc < 0) return Reason("write: " + ErrorText(rc));
        }
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? true : Reason("encode: " + ErrorText(rc));
    }

    bool Drain(AVCodecContext* codec, AVStream* stream) { return Send(codec, stream, nullptr); }

    std::filesystem::path path_;
    // A reference: the description must outlive the Writer, as it does inside EncodeMovie.
    const MovieDescription& movie_;
    AVFormatContext* output_ = nullptr;
    CodecContext video_;
    CodecContext audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    Frame picture_;
    Packet packet_;
    std::unique_ptr<SwsContext, ScaleDeleter> scale_;
    std::vector<std::uint8_t> rgb_;
    int rgbPitch_ = 0;
    std::int64_t audioWritten_ = 0;
    std::string reason_ = "unknown failure";
};

}  // namespace

bool EncodeMovie(const std::filesystem::path& path, const MovieDescription& movie, std::string* error)
{
    // The log level is process-wide, so this quiets FFmpeg for everything else in the process too.
    av_log_set_level(AV_LOG_ERROR);
    Writer writer(path, movie);
    return writer.Run(error);
}

}  // namespace Sample
