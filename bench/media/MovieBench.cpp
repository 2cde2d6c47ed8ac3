// Cost per picture of playing a 1024 x 576, 30 frames-per-second movie like the sample game's:
// decoding, conversion to the bottom-up 24-bit rows the movie writer copies, the writer's copy
// into the frame texture and its upload to GL.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/MovieRenderer.h"
#include "movie/MovieEncoder.h"
#include "platform/graphics/Device.h"
#include "platform/media/MovieDecoder.h"

namespace {

using Platform::Media::MovieDecoder;

// The static lambda encodes the movie on the first call only; every benchmark reuses its path, and
// a failed encode throws with the encoder's error text.
const std::string& BenchMovie()
{
    static const std::string path = [] {
        const auto file = std::filesystem::path(ZANDREL_BINARY_DIR) / "bench-movies" / "1024x576.dat";
        Sample::MovieDescription movie;
        movie.width = 1024;
        movie.height = 576;
        movie.framesPerSecond = 30;
        // 60 frames at 30 frames per second make two seconds of movie, after which NextPicture
        // seeks back to the start.
        movie.frameCount = 60;
        movie.quality = 4;
        // Writes three bytes per pixel, with rows `pitch` bytes apart.
        movie.drawFrame = [](int frame, std::uint8_t* rgb, int pitch) {
            // Moving gradients: every macroblock changes from picture to picture.
            for (int y = 0; y < 576; ++y) {
                for (int x = 0; x < 1024; ++x) {
                    std::uint8_t* p = rgb + y * pitch + x * 3;
                    // Each frame shifts the first channel by 4, the second by 2 and the sine phase
                    // by 8, so consecutive pictures differ everywhere.
                    p[0] = std::uint8_t(x + frame * 4);
                    p[1] = std::uint8_t(y + frame * 2);
                    p[2] = std::uint8_t(128 + 100 * std::sin((x + y + frame * 8) / 40.0));
                }
            }
        };
        // `first` is the running sample index, so the wave carries on unbroken across calls; each
        // value goes to both stereo channels.
        movie.synthesize = [](std::int64_t first, std::int16_t* samples, int count) {
            for (int i = 0; i < count; ++i)
                samples[2 * i] = samples[2 * i + 1] = std::int16_t(6000 * std::sin((first + i) * 0.0627));
        };
        std::string error;
        if (!Sample::EncodeMovie(file, movie, &error)) throw std::runtime_error(error);
        return file.string();
    }();
    return path;
}

// Decodes up to the next picture, rewinding at the end; sound is decoded only when its queue is full.
MovieDecoder::PicturePtr NextPicture(MovieDecoder& decoder)
{
    for (;;) {
        MovieDecoder::Output out = decoder.NextPicture();
        if (out.kind == MovieDecoder::Output::Kind::Video) return std::move(out.picture);
        if (out.kind == MovieDecoder::Output::Kind::Waiting) {
            decoder.NextSound();
            continue;
        }
        // Any output that is neither a picture nor Waiting is taken as the end of the movie.
        decoder.Seek(0.0);
    }
}

void BM_DecodePicture(benchmark::State& state)
{
    MovieDecoder decoder;
    if (!decoder.Open(BenchMovie())) state.SkipWithError("cannot open the movie");
    for (auto _ : state) benchmark::DoNotOptimize(NextPicture(decoder));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

void BM_ConvertPictureToBottomUpRows(benchmark::State& state)
{
    MovieDecoder decoder;
    if (!decoder.Open(BenchMovie())) state.SkipWithError("cannot open the movie");
    // A single decoded picture is converted over and over, so decoding stays out of the figure.
    auto picture = NextPicture(decoder);
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(Platform::Media::DibPitch(1024)) * 576);
    for (auto _ : state) {
        decoder.ToDib(*picture, dib.data());
        // ClobberMemory stops the optimizer from dropping the writes into dib.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertPictureToBottomUpRows)->Unit(benchmark::kMillisecond);

void BM_DecodeAndConvert(benchmark::State& state)
{
    MovieDecoder decoder;
    if (!decoder.Open(BenchMovie())) state.SkipWithError("cannot open the movie");
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(Platform::Media::DibPitch(1024)) * 576);
    for (auto _ : state) {
        // Both steps run each iteration, so this figure covers the work of the two benchmarks
        // above together.
        auto picture = NextPicture(decoder);
        decoder.ToDib(*picture, dib.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The writer's copy of one decoded picture into the CPU side of the frame texture.
void BM_WriterCopyIntoTexture(benchmark::State& state)
{
    std::string error;
    // The device has the movie's size; if it cannot be made, its error text becomes the skip
    // reason.
    auto device = Platform::Graphics::CreateStandaloneGlDevice(1024, 576, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    MovieWriter writer;
    writer.device = device.get();
    // Gives the writer the frame size before DoRenderSample is called.
    writer.SetMediaType(1024, 576);
    // A constant fill: every iteration copies the same bytes, SourcePitch(1024) per row over 576
    // rows.
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(MovieWriter::SourcePitch(1024)) * 576, 0x5A);
    for (auto _ : state) writer.DoRenderSample(dib.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriterCopyIntoTexture)->Unit(benchmark::kMillisecond);

// The copy plus what drawing the changed texture costs on the window thread: its upload to GL.
void BM_WriterCopyAndUpload(benchmark::State& state)
{
    std::string error;
    auto device = Platform::Graphics::CreateStandaloneGlDevice(1024, 576, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    MovieWriter writer;
    writer.device = device.get();
    writer.SetMediaType(1024, 576);
    std::unique_ptr<Platform::Graphics::VertexBuffer> quad;
    device->CreateVertexBuffer(&quad);
    // Corners from -1 to 1 cover the whole target and texture coordinates 0 to 1 the whole
    // texture; the white diffuse leaves the texture's colors unchanged under TextureTimesDiffuse.
    const Platform::Graphics::QuadVertex corners[4] = {
        {-1, 1, 0, 0xFFFFFFFF, 0, 0}, {-1, -1, 0, 0xFFFFFFFF, 0, 1}, {1, 1, 0, 0xFFFFFFFF, 1, 0}, {1, -1, 0, 0xFFFFFFFF, 1, 1}};
    quad->Write(corners);
    device->SetColorSource(Platform::Graphics::ColorSource::TextureTimesDiffuse);
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(MovieWriter::SourcePitch(1024)) * 576, 0x5A);
    for (auto _ : state) {
        writer.DoRenderSample(dib.data());
        device->BeginScene();
        // Drawing with the texture just rewritten by DoRenderSample is what uploads it to GL.
        device->SetTexture(writer.texture);
        device->DrawQuad(*quad);
        device->EndScene();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriterCopyAndUpload)->Unit(benchmark::kMillisecond);

}  // namespace
