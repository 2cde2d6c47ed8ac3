/*
 * Encodes interleaved 16-bit PCM into an Ogg Vorbis stream held in memory, using libvorbis and
 * libogg. The setup, comment and analysis state feed packets into one ogg stream. Each finished
 * page is appended to the returned string: headers first, then audio in chunks, then the end of
 * stream.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <stdexcept>

namespace Sample {
namespace {

void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace

std::string EncodeOggVorbis(const std::vector<std::int16_t>& samples, int channels, int rate, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // A rejected channel, rate or quality combination throws. Only the info block exists at this
    // point, so only it is cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis encoder refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "zandrel sample generator");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5A4E);

    std::string out;
    ogg_page page;
    ogg_packet packet;
    {
        ogg_packet header, commentHeader, codeHeader;
        // The three header packets are flushed onto their own pages before any audio, as Ogg
        // Vorbis requires.
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
    }

    // Integer division drops a trailing partial frame; for example, 5 samples in stereo give 2
    // frames.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const std::size_t chunk = 4096;
    std::size_t done = 0;
    bool finished = false;
    while (!finished) {
        const std::size_t n = std::min(chunk, frames - done);
        // Writing zero frames marks the end of input, so the block loop below drains the remaining
        // audio and the last page carries the end-of-stream flag.
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Deinterleaves and scales to floats in [-1, 1). In stereo, frame 3 channel 1
                    // reads samples[7], and -32768 becomes -1.
                    buffer[c][i] = samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] /
                                   32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // If no end-of-stream page came out, flushing writes what is left so the loop still ends.
        if (n == 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
            finished = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace Sample
