#include "drawing/MovieRenderer.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "platform/media/DeviceAudioSink.h"

namespace {

// One row of 24-bit pixels (blue, green, red) to 32-bit texels 0xFFRRGGBB: four pixels a step,
// three source words into four texels, then the last zero to three one by one.
void CopyRow(const std::uint8_t* source, std::uint8_t* target, int width)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, source += 12, target += 16) {
        std::uint32_t w[3];
        std::memcpy(w, source, sizeof w);
        const std::uint32_t texels[4] = {
            0xFF000000u | (w[0] & 0x00FFFFFFu),
            0xFF000000u | (w[0] >> 24) | ((w[1] & 0x0000FFFFu) << 8),
            0xFF000000u | (w[1] >> 16) | ((w[2] & 0x000000FFu) << 16),
            0xFF000000u | (w[2] >> 8),
        };
        std::memcpy(target, texels, sizeof texels);
    }
    for (; x < width; ++x, source += 3, target += 4) {
        const std::uint32_t texel = 0xFF000000u | source[0] | (source[1] << 8) | (std::uint32_t(source[2]) << 16);
        std::memcpy(target, &texel, sizeof texel);
    }
}

}  // namespace

bool MovieWriter::SetMediaType(int width, int height)
{
    if (texture) return true;
    if (!device || width <= 0 || height <= 0) return false;
    Platform::Graphics::TexturePtr created;
    if (device->CreateTexture(width, height, Platform::Graphics::Format::A8R8G8B8, Platform::Graphics::Usage::None,
                              &created) != Platform::Graphics::Result::Ok ||
        !created)
        return false;
    texture = std::move(created);
    textureFormat = texture->GetFormat();
    videoWidth = width;
    videoHeight = height;
    sourcePitch = SourcePitch(width);
    return true;
}

void MovieWriter::DoRenderSample(const std::uint8_t* data)
{
    if (!data) return;
    std::unique_lock<MovieLock> owner;
    if (ownerLock) owner = std::unique_lock<MovieLock>(*ownerLock);
    if (!texture) return;
    Platform::Graphics::LockedRect locked;
    if (!texture->Lock(&locked)) return;  // the picture is dropped
    const int rows = std::min(videoHeight, texture->Height());
    const int columns = std::min(videoWidth, texture->Width());
    // Bottom-up source: its first row is the picture's last.
    for (int r = 0; r < rows; ++r)
        CopyRow(data + static_cast<std::size_t>(r) * sourcePitch,
                locked.bits + static_cast<std::size_t>(videoHeight - 1 - r) * locked.pitch, columns);
    texture->Unlock();
}

void MovieWriter::DeliverFrame(const std::uint8_t* dib, int width, int height, int pitch, double)
{
    if (width != videoWidth || height != videoHeight || pitch != sourcePitch) return;
    DoRenderSample(dib);
}

namespace Drawing {

MovieRenderer::MovieRenderer() = default;

MovieRenderer::~MovieRenderer()
{
    Close();
    if (graph_) graph_->Close();
    graph_.reset();
    sound_.reset();
    writer_.reset();
}

bool MovieRenderer::Open(Platform::Graphics::Device* renderDevice, const std::string& path)
{
    Close();
    graph_ = std::make_unique<Platform::Media::MoviePlayer>();
    device = renderDevice;
    writer_ = std::make_unique<MovieWriter>();
    writer_->ownerLock = lock;
    writer_->device = renderDevice;
    writer_->player = graph_.get();
    writerFilter = writer_.get();
    graph_->SetFrameSink(writer_.get());
    Platform::AudioDevice* audioDevice = nullptr;
    if (Audio::SoundManager* sounds = Audio::SoundManager::GetInstance()) audioDevice = sounds->Device();
    sound_ = std::make_unique<Platform::Media::DeviceAudioSink>(audioDevice);
    graph_->SetAudioSink(sound_.get());

    // The player logs a file it cannot play; the writer then reports the movie as finished.
    if (!graph_->Open(path)) return false;
    if (graph_->HasVideo()) writer_->SetMediaType(graph_->VideoWidth(), graph_->VideoHeight());

    control_ = std::make_unique<MediaControl>(*graph_);
    position_ = std::make_unique<MediaPosition>(*graph_);
    audio_ = std::make_unique<BasicAudio>(*graph_);
    mediaControl = control_.get();
    mediaPosition = position_.get();
    basicAudio = audio_.get();

    videoWidth = writer_->videoWidth;
    videoHeight = writer_->videoHeight;
    sourcePitch = writer_->sourcePitch;
    basicAudio->SetVolume(-10000);
    basicAudio->SetVolume(0);
    return true;
}

void MovieRenderer::Close()
{
    if (!mediaControl) return;
    mediaControl->Stop();
    mediaControl = nullptr;
    mediaPosition = nullptr;
    basicAudio = nullptr;
    writerFilter = nullptr;
    device = nullptr;
    control_.reset();
    position_.reset();
    audio_.reset();
    // A closed movie is never run again (Open makes a new player), so its file, decoder, decoded
    // pictures, sound stream and frame texture go now rather than with the renderer: an owner
    // replaced many times a frame would otherwise keep every one of them until it is deleted.
    // The player object stays, as the writer answers for its end of stream.
    graph_->Close();
    graph_->SetAudioSink(nullptr);
    sound_.reset();
    writer_->texture.reset();
}

}  // namespace Drawing
