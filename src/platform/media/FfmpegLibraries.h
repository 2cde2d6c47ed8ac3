#pragma once

// FFmpeg, loaded with the first movie rather than with the program. Its libraries bring about a
// hundred more with them; mapping and relocating those cost every start a good part of its time
// before the window opens, and some megabytes that stay, though most runs play a movie late or
// never.
//
// The functions the decoder calls are pointers here, named as FFmpeg names them: inside
// Platform::Media an unqualified call finds these before FFmpeg's own declarations, so the
// decoder's code reads as plain FFmpeg while the program holds no link to the libraries.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// (library, function): every FFmpeg function the decoder calls.
#define ZANDREL_FFMPEG_FUNCTIONS(X)                \
    X(avutil, av_channel_layout_check)             \
    X(avutil, av_channel_layout_compare)           \
    X(avutil, av_channel_layout_copy)              \
    X(avutil, av_channel_layout_default)           \
    X(avutil, av_channel_layout_uninit)            \
    X(avutil, av_dict_free)                        \
    X(avutil, av_dict_set)                         \
    X(avutil, av_frame_alloc)                      \
    X(avutil, av_frame_free)                       \
    X(avutil, av_frame_move_ref)                   \
    X(avutil, av_frame_unref)                      \
    X(avutil, av_log_set_level)                    \
    X(avutil, av_strdup)                           \
    X(avutil, av_strerror)                         \
    X(avcodec, av_packet_alloc)                    \
    X(avcodec, av_packet_free)                     \
    X(avcodec, av_packet_move_ref)                 \
    X(avcodec, av_packet_unref)                    \
    X(avcodec, avcodec_alloc_context3)             \
    X(avcodec, avcodec_find_decoder)               \
    X(avcodec, avcodec_flush_buffers)              \
    X(avcodec, avcodec_free_context)               \
    X(avcodec, avcodec_open2)                      \
    X(avcodec, avcodec_parameters_to_context)      \
    X(avcodec, avcodec_receive_frame)              \
    X(avcodec, avcodec_send_packet)                \
    X(avformat, av_find_best_stream)               \
    X(avformat, av_read_frame)                     \
    X(avformat, av_seek_frame)                     \
    X(avformat, avformat_alloc_context)            \
    X(avformat, avformat_close_input)              \
    X(avformat, avformat_find_stream_info)         \
    X(avformat, avformat_open_input)               \
    X(avformat, avformat_seek_file)                \
    X(avformat, avio_closep)                       \
    X(avformat, avio_feof)                         \
    X(avformat, avio_open2)                        \
    X(swresample, swr_alloc_set_opts2)             \
    X(swresample, swr_convert)                     \
    X(swresample, swr_free)                        \
    X(swresample, swr_get_out_samples)             \
    X(swresample, swr_init)                        \
    X(swscale, sws_freeContext)                    \
    X(swscale, sws_getCachedContext)               \
    X(swscale, sws_scale)

namespace Platform::Media {

#define ZANDREL_FFMPEG_DECLARE(library, name) extern decltype(&::name) name;
ZANDREL_FFMPEG_FUNCTIONS(ZANDREL_FFMPEG_DECLARE)
#undef ZANDREL_FFMPEG_DECLARE

// Loads the libraries and every function above, once per process; safe from any thread. False,
// with the reason, when a library or a function is missing: no movie plays then, the rest of the
// game runs. Until it has returned true none of the functions may be called.
bool LoadFfmpeg(std::string* error);

}  // namespace Platform::Media
